#include "CatalogueWindowFixture.h"

#include "support/PostgresServer.h"

#include "core/catalogue/PgCatalogueSchema.h"
#include "core/catalogue/PgConnection.h"

#include <QLabel>
#include <QPushButton>

#include <optional>
#include <string>

namespace {

// Location... moves the window, the label window's recording and the next start to a shared catalogue, or
// back to the desk's own file; a location that cannot be kept is refused with the reason, changing nothing.
class CatalogueLocationTest : public CatalogueWindowTest {
protected:
    std::unique_ptr<frmCatalogue> openWindow(std::optional<QString> answer) {
        auto window = CatalogueWindowTest::openWindow();
        window->askLocation = [this, answer](const QString& current) {
            offered.push_back(current.toStdString());
            return answer;
        };
        return window;
    }
    std::string lastMessage() const { return messages->shown.empty() ? "" : messages->shown.back().prompt; }

    std::vector<std::string> offered;
};

TEST_F(CatalogueLocationTest, ASharedCatalogueIsUsedAtOnceAndKeptForTheNextStart) {
    PostgresServer::shared().createDatabase("window_location");
    const std::string server = PostgresServer::shared().connection("window_location");
    ASSERT_TRUE(InitPgCatalogue(*PgConnection::open(server).value(), 0));
    AddCatalogueDisk(server, ZipDisk(3, "SHARED", 3), LocalTime(2026, 3, 14, 9, 47, 0),
                     {FileEntry("", "team plan.odt", 10, LocalTime(2026, 3, 1, 9, 0, 0))});

    const auto window = openWindow(QString::fromStdString(" " + server + " "));
    window->cmdLocation->click();
    EXPECT_EQ(offered, std::vector<std::string>{""}) << "the desk's own file is offered as nothing";
    EXPECT_TRUE(services.catalogue->givesNumbers());
    EXPECT_EQ(window->shownDisks().size(), 1U);
    type(*window, "plan");
    EXPECT_EQ(shownNames(*window), Names{"team plan.odt"});
    EXPECT_NE(ReadBytes(profileFile).find("[CATALOGUE]\r\nSERVER=" + server + "\r\n"), std::string::npos);

    // Back to the file, which was left as it was.
    window->askLocation = [](const QString&) { return std::optional<QString>(""); };
    window->cmdLocation->click();
    EXPECT_FALSE(services.catalogue->givesNumbers());
    EXPECT_EQ(window->shownDisks().size(), 2U);
    EXPECT_NE(ReadBytes(profileFile).find("SERVER=\r\n"), std::string::npos);
}

TEST_F(CatalogueLocationTest, ALocationThatCannotBeKeptChangesNothing) {
    const struct {
        std::string typed;
        int answer; // to "keep it all the same?"
        std::string told;
    } cases[] = {
        {"postgresql://desk:secret@server/catalogue", AnswerYes, "holds a password"},
        {"host=server password=secret dbname=catalogue", AnswerYes, "~/.pgpass"},
        {"catalogue.sqlite", AnswerYes, "names no PostgreSQL server"},
        {"host=/nowhere/at/all dbname=catalogue", AnswerNo, "cannot be used now"},
    };
    const std::string before = ReadBytes(profileFile);
    for (const auto& c : cases) {
        messages->yesNo = c.answer;
        const auto window = openWindow(QString::fromStdString(c.typed));
        window->cmdLocation->click();
        EXPECT_NE(lastMessage().find(c.told), std::string::npos) << c.typed << ": " << lastMessage();
        EXPECT_FALSE(services.catalogue->givesNumbers()) << c.typed;
        EXPECT_EQ(ReadBytes(profileFile), before) << c.typed;
        EXPECT_EQ(window->shownDisks().size(), 2U) << c.typed;
    }
    // Cancelled: nothing asked, nothing changed.
    const std::size_t told = messages->shown.size();
    openWindow(std::nullopt)->cmdLocation->click();
    EXPECT_EQ(messages->shown.size(), told);
    EXPECT_EQ(ReadBytes(profileFile), before);
}

// A shared catalogue that cannot be reached is said above the lists, in place of an empty result, and the
// search finds nothing rather than fail.
TEST_F(CatalogueLocationTest, AServerThatCannotBeReachedIsSaidNotShownEmpty) {
    services.catalogue = std::make_shared<Catalogue>(catalogueFile, clock, "host=/nowhere/at/all dbname=x");
    const auto window = openWindow(std::nullopt);
    const std::string hint = window->lblEmpty->text().toStdString();
    EXPECT_EQ(hint.rfind("The shared disk catalogue cannot be opened: ", 0), 0U) << hint;
    EXPECT_NE(hint.find("cannot be reached"), std::string::npos) << hint;
    EXPECT_NE(lastMessage().find("The shared disk catalogue host=/nowhere/at/all dbname=x cannot be opened"),
              std::string::npos)
        << lastMessage();
    type(*window, "tax");
    EXPECT_TRUE(window->shownHits().empty());
    EXPECT_EQ(window->lblEmpty->text().toStdString(), hint);
}

} // namespace
