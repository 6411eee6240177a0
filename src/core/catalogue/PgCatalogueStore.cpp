#include "core/catalogue/PgCatalogueStore.h"

#include "core/catalogue/CaseFolding.h"
#include "core/catalogue/PgCatalogueSchema.h"
#include "core/catalogue/PgConnection.h"
#include "core/catalogue/PgSearch.h"
#include "core/catalogue/SearchQuery.h"
#include "core/catalogue/ServerText.h"
#include "core/catalogue/SqliteDatabase.h"

#include <utility>

namespace {

using Parameters = std::vector<PgConnection::Parameter>;

Failure Cannot(std::string_view doing, const std::string& reason) {
    return Failure{"cannot " + std::string(doing) + ": " + reason};
}

// The same, still refused when `why` was.
Failure Cannot(std::string_view doing, const Failure& why) {
    return Failure{"cannot " + std::string(doing) + ": " + why.reason, why.refused};
}

std::string Number(std::int64_t value) {
    return std::to_string(value);
}

std::string Flag(bool value) {
    return value ? "t" : "f";
}

constexpr std::string_view DiskColumns =
    "SELECT d.id, d.number, d.volume, d.serial, d.drive_type, d.capacity, d.used, d.free, d.first_labelled,"
    " d.last_labelled, d.company, l.entry_count, d.skipped_folders, d.complete"
    " FROM tessaline.disks d JOIN tessaline.lists l ON l.id = d.list ";

std::vector<DiskRecord> ReadDisks(const PgRows& rows) {
    std::vector<DiskRecord> disks;
    for (int row = 0; row < rows.size(); ++row) {
        DiskRecord disk;
        disk.id = rows.integer(row, 0);
        disk.number = static_cast<int>(rows.integer(row, 1));
        disk.volumeName = FromServerText(rows.text(row, 2));
        disk.serial = static_cast<std::uint32_t>(rows.integer(row, 3));
        disk.driveType = FromServerText(rows.text(row, 4));
        disk.capacityBytes = static_cast<std::uint64_t>(rows.integer(row, 5));
        disk.usedBytes = static_cast<std::uint64_t>(rows.integer(row, 6));
        disk.freeBytes = static_cast<std::uint64_t>(rows.integer(row, 7));
        disk.firstLabelled = rows.integer(row, 8);
        disk.lastLabelled = rows.integer(row, 9);
        disk.company = FromServerText(rows.text(row, 10));
        disk.entries = static_cast<std::uint64_t>(rows.integer(row, 11));
        disk.skippedFolders = static_cast<std::uint64_t>(rows.integer(row, 12));
        disk.complete = rows.text(row, 13) == "t";
        disks.push_back(std::move(disk));
    }
    return disks;
}

Result<std::optional<DiskRecord>> FirstDisk(const Result<PgRows>& rows) {
    if (!rows) {
        return rows.failure();
    }
    std::vector<DiskRecord> disks = ReadDisks(*rows);
    return disks.empty() ? std::optional<DiskRecord>() : std::optional<DiskRecord>(std::move(disks.front()));
}

// Runs `work` in one transaction: a failure anywhere leaves the catalogue as it was.
template <typename Work> Result<Done> InTransaction(const PgConnection& connection, Work work) {
    Result<PgTransaction> transaction = PgTransaction::begin(connection);
    if (!transaction) {
        return transaction.failure();
    }
    if (Result<Done> done = work(); !done) {
        return done;
    }
    return transaction.value().commit();
}

Result<Done> NeedDisk(const PgConnection& connection, std::int64_t diskId) {
    Result<PgRows> known = connection.query("SELECT 1 FROM tessaline.disks WHERE id = $1", {Number(diskId)});
    if (!known) {
        return known.failure();
    }
    if (known->size() == 0) {
        return Failure{"the catalogue holds no disk " + Number(diskId)};
    }
    return Done{};
}

// A disk's facts (volume, space, drive type) written anew and, for a new label, its company and the time it
// was labelled; fails when there is no such disk.
Result<Done> UpdateFacts(const PgConnection& connection, std::int64_t diskId, const DiskRecord& facts,
                         std::optional<std::int64_t> printedAt) {
    Parameters values = {Number(diskId),
                         ToServerText(facts.volumeName),
                         ToServerText(facts.driveType),
                         Number(static_cast<std::int64_t>(facts.capacityBytes)),
                         Number(static_cast<std::int64_t>(facts.usedBytes)),
                         Number(static_cast<std::int64_t>(facts.freeBytes))};
    std::string sql =
        "UPDATE tessaline.disks SET volume = $2, drive_type = $3, capacity = $4, used = $5, free = $6";
    if (printedAt) {
        sql += ", company = $7, last_labelled = $8";
        values.insert(values.end(), {ToServerText(facts.company), Number(*printedAt)});
    }
    Result<PgRows> updated = connection.query(sql + " WHERE id = $1 RETURNING id", values);
    if (!updated) {
        return updated.failure();
    }
    if (updated->size() == 0) {
        return Failure{"the catalogue holds no disk " + Number(diskId)};
    }
    return Done{};
}

// Drops lists with their entries: the new lists of a disk that a walk left unfinished, or all of a disk's.
Result<Done> DropLists(const PgConnection& connection, std::string_view which, const Parameters& parameters) {
    const std::string lists = "(SELECT id FROM tessaline.lists WHERE " + std::string(which) + ")";
    Result<Done> done = connection.run("DELETE FROM tessaline.entries WHERE list IN " + lists, parameters);
    if (done) {
        done = connection.run("DELETE FROM tessaline.unreadable WHERE list IN " + lists, parameters);
    }
    if (done) {
        done = connection.run("DELETE FROM tessaline.lists WHERE " + std::string(which), parameters);
    }
    return done;
}

Result<Done> DropNewLists(const PgConnection& connection, std::int64_t diskId) {
    return DropLists(connection, "disk = $1 AND id <> (SELECT list FROM tessaline.disks WHERE id = $1)",
                     {Number(diskId)});
}

// What a row is made in, used again for each: a walk sends a million of them.
struct RowScratch {
    std::string path;
    std::string folded;
    std::string server;
};

// `text` as the server keeps it, as a field of COPY's text format.
void AppendField(std::string& rows, std::string_view text, std::string& server) {
    server.clear();
    AppendServerText(server, text);
    AppendCopyField(rows, server);
}

// Each entry as a row of COPY's text format.
void AppendRow(std::string& rows, const std::string& list, const CatalogueEntry& entry, CaseFolding& folding,
               RowScratch& scratch) {
    scratch.path.assign(entry.folder);
    if (!entry.folder.empty()) {
        scratch.path += '/';
    }
    scratch.path += entry.name;
    folding.foldInto(scratch.path, scratch.folded);
    rows += list;
    for (const std::string* text : {&entry.folder, &entry.name}) {
        rows += '\t';
        AppendField(rows, *text, scratch.server);
    }
    rows += entry.isFolder ? "\tt\t" : "\tf\t";
    rows += Number(static_cast<std::int64_t>(entry.size));
    rows += '\t';
    rows += Number(entry.modified);
    rows += '\t';
    AppendField(rows, scratch.folded, scratch.server);
    rows += '\n';
}

// The highest number a label shows.
constexpr std::int64_t MostNumber = 32767;

// A new disk row with its own first list; answers its id.
Result<std::int64_t> InsertDisk(const PgConnection& connection, const DiskRecord& disk,
                                std::int64_t printedAt, bool confirmed, const std::string& desk) {
    Result<PgRows> made = connection.query(
        "INSERT INTO tessaline.disks (id, list, number, volume, serial, drive_type, capacity, used, free,"
        " first_labelled, last_labelled, company, confirmed, reserved_by) SELECT n, n, $1::integer, $2,"
        " $3::bigint, $4, $5::bigint, $6::bigint, $7::bigint, $8::bigint, $8::bigint, $9, $10::boolean, $11"
        " FROM nextval('tessaline.ids') n RETURNING id",
        {Number(disk.number), ToServerText(disk.volumeName), Number(disk.serial),
         ToServerText(disk.driveType), Number(static_cast<std::int64_t>(disk.capacityBytes)),
         Number(static_cast<std::int64_t>(disk.usedBytes)), Number(static_cast<std::int64_t>(disk.freeBytes)),
         Number(printedAt), ToServerText(disk.company), Flag(confirmed), ToServerText(desk)});
    if (!made) {
        return made.failure();
    }
    const std::int64_t id = made->integer(0, 0);
    Result<Done> listed =
        connection.run("INSERT INTO tessaline.lists (id, disk) VALUES ($1, $1)", {Number(id)});
    return Then(listed, [&] { return Result<std::int64_t>(id); });
}

} // namespace

std::string ShownConnection(std::string_view connection) {
    std::string shown(connection);
    if (const auto scheme = shown.find("://"); scheme != std::string::npos) {
        // postgresql://user:secret@host/db?password=secret
        const auto at = shown.find('@', scheme);
        const auto colon = shown.find(':', scheme + 3);
        if (at != std::string::npos && colon != std::string::npos && colon < at) {
            shown.erase(colon, at - colon);
        }
        for (auto found = shown.find("password="); found != std::string::npos;
             found = shown.find("password=")) {
            const auto end = shown.find('&', found);
            shown.erase(found, end == std::string::npos ? std::string::npos : end + 1 - found);
        }
        while (!shown.empty() && (shown.back() == '?' || shown.back() == '&')) {
            shown.pop_back();
        }
        return shown;
    }
    // host=... password='a secret' dbname=...
    for (auto found = shown.find("password"); found != std::string::npos; found = shown.find("password")) {
        auto at = shown.find_first_not_of(' ', found + 8);
        if (at == std::string::npos || shown[at] != '=') {
            break;
        }
        at = shown.find_first_not_of(' ', at + 1);
        std::size_t end = at;
        if (at != std::string::npos && shown[at] == '\'') {
            for (end = at + 1; end < shown.size() && shown[end] != '\''; ++end) {
                end += shown[end] == '\\' ? 1 : 0;
            }
            end = std::min(end + 1, shown.size());
        } else if (at != std::string::npos) {
            end = shown.find(' ', at);
        }
        end = end == std::string::npos ? shown.size() : end;
        shown.erase(found, end - found);
    }
    while (shown.find("  ") != std::string::npos) {
        shown.erase(shown.find("  "), 1);
    }
    while (!shown.empty() && shown.back() == ' ') {
        shown.pop_back();
    }
    return shown;
}

bool IsServerCatalogue(std::string_view location) {
    return location.starts_with("postgresql://") || location.starts_with("postgres://") ||
           (!location.starts_with('/') && location.find('=') != std::string_view::npos);
}

PgCatalogueStore::PgCatalogueStore(std::string name, std::unique_ptr<PgConnection> connection)
    : m_name(std::move(name)), m_connection(std::move(connection)) {}

PgCatalogueStore::~PgCatalogueStore() {
    m_staged.reset(); // entries never committed are not kept
}

Result<std::unique_ptr<CatalogueStore>> PgCatalogueStore::open(const std::string& connection) {
    const std::string doing = "open the catalogue";
    Result<std::unique_ptr<PgConnection>> connected = PgConnection::open(connection);
    if (!connected) {
        return Cannot(doing, connected.failure());
    }
    if (Result<Done> usable = CheckPgCatalogue(*connected.value()); !usable) {
        return Cannot(doing, usable.failure());
    }
    return std::unique_ptr<CatalogueStore>(
        new PgCatalogueStore(ShownConnection(connection), std::move(connected).value()));
}

CaseFolding& PgCatalogueStore::folding() const {
    if (!m_folding) {
        // SQLite is loaded with the program; a database in memory cannot fail but for want of memory.
        m_foldingDb = SqliteDatabase::open(":memory:", SqliteDatabase::Access::ReadWrite).value();
        m_folding = CaseFolding::make(FullTextSearch(*m_foldingDb).value()).value();
    }
    return *m_folding;
}

Result<std::optional<DiskRecord>> PgCatalogueStore::recognise(const DiskIdentity& identity) const {
    if (identity.serial == 0) {
        return std::optional<DiskRecord>();
    }
    Result<std::optional<DiskRecord>> disk = FirstDisk(m_connection->query(
        std::string(DiskColumns) +
            "WHERE d.serial = $1 AND d.capacity = $2 AND d.confirmed ORDER BY d.last_labelled DESC, d.id DESC"
            " LIMIT 1",
        {Number(identity.serial), Number(static_cast<std::int64_t>(identity.capacityBytes))}));
    if (!disk) {
        return Cannot("look the disk up in the catalogue", disk.reason());
    }
    return disk;
}

Result<std::int64_t> PgCatalogueStore::addDisk(const DiskRecord& disk, std::int64_t printedAt) {
    Result<std::int64_t> id = Failure{};
    Result<Done> added = InTransaction(*m_connection, [&]() -> Result<Done> {
        // A number given elsewhere (a label printed while the server could not be reached) is used: the
        // team's numbers go on after it, and it is no longer free for another label.
        Result<Done> taken = m_connection->run("SELECT last FROM tessaline.numbers FOR UPDATE");
        if (taken) {
            taken = m_connection->run("UPDATE tessaline.numbers SET last = greatest(last, $1::integer)",
                                      {Number(disk.number)});
        }
        if (taken) {
            taken = m_connection->run("DELETE FROM tessaline.free_numbers WHERE number = $1::integer",
                                      {Number(disk.number)});
        }
        id = Then(taken, [&] { return InsertDisk(*m_connection, disk, printedAt, true, {}); });
        return Then(id, [] { return Result<Done>(Done{}); });
    });
    if (!added) {
        return Cannot("record the disk in the catalogue", added.reason());
    }
    return id;
}

Result<NumberedDisk> PgCatalogueStore::reserveNumber(const DiskRecord& disk, std::int64_t printedAt,
                                                     const std::string& desk) {
    NumberedDisk numbered;
    Result<Done> reserved = InTransaction(*m_connection, [&]() -> Result<Done> {
        // One desk at a time takes a number: the others wait here for a moment.
        Result<PgRows> last = m_connection->query("SELECT last FROM tessaline.numbers FOR UPDATE");
        if (!last) {
            return last.failure();
        }
        Result<PgRows> free = m_connection->query("DELETE FROM tessaline.free_numbers WHERE number = (SELECT "
                                                  "min(number) FROM tessaline.free_numbers)"
                                                  " RETURNING number");
        if (!free) {
            return free.failure();
        }
        if (free->size() == 1) {
            numbered.number = static_cast<int>(free->integer(0, 0));
        } else {
            if (last->integer(0, 0) >= MostNumber) {
                return Failure{"the team's disk numbers have run out: the last one given is " +
                                   Number(last->integer(0, 0)),
                               true};
            }
            Result<PgRows> next =
                m_connection->query("UPDATE tessaline.numbers SET last = last + 1 RETURNING last");
            if (!next) {
                return next.failure();
            }
            numbered.number = static_cast<int>(next->integer(0, 0));
        }
        DiskRecord labelled = disk;
        labelled.number = numbered.number;
        Result<std::int64_t> id = InsertDisk(*m_connection, labelled, printedAt, false, desk);
        numbered.id = id.value_or(0);
        return Then(id, [] { return Result<Done>(Done{}); });
    });
    if (!reserved) {
        return Cannot("take a disk number from the catalogue", reserved.failure());
    }
    return numbered;
}

Result<Done> PgCatalogueStore::confirmNumber(std::int64_t diskId) {
    Result<PgRows> confirmed = m_connection->query(
        "UPDATE tessaline.disks SET confirmed = true WHERE id = $1 RETURNING id", {Number(diskId)});
    if (confirmed && confirmed->size() == 0) {
        return Cannot("record the label in the catalogue",
                      "the catalogue holds no disk " + Number(diskId) + " any more");
    }
    if (!confirmed) {
        return Cannot("record the label in the catalogue", confirmed.reason());
    }
    return Done{};
}

Result<Done> PgCatalogueStore::releaseNumber(std::int64_t diskId) {
    Result<Done> released = InTransaction(*m_connection, [&]() -> Result<Done> {
        Result<PgRows> gone = m_connection->query(
            "DELETE FROM tessaline.disks WHERE id = $1 AND NOT confirmed RETURNING number", {Number(diskId)});
        if (!gone || gone->size() == 0) {
            return Then(gone, [] { return Result<Done>(Done{}); }); // a confirmed disk keeps its number
        }
        Result<Done> dropped = DropLists(*m_connection, "disk = $1", {Number(diskId)});
        return Then(dropped, [&] {
            // Unless a label printed elsewhere (while the server could not be reached) holds it meanwhile:
            // then it is that disk's, and given again it would stand for two.
            return m_connection->run("INSERT INTO tessaline.free_numbers (number) SELECT $1::integer WHERE "
                                     "NOT EXISTS (SELECT 1 FROM"
                                     " tessaline.disks WHERE number = $1::integer) ON CONFLICT DO NOTHING",
                                     {Number(gone->integer(0, 0))});
        });
    });
    if (!released) {
        return Cannot("give the disk number back to the catalogue", released.reason());
    }
    return released;
}

Result<int> PgCatalogueStore::lastNumber() const {
    Result<PgRows> last = m_connection->query("SELECT last FROM tessaline.numbers");
    if (!last) {
        return Cannot("read the catalogue", last.reason());
    }
    return static_cast<int>(last->integer(0, 0));
}

Result<std::vector<UnconfirmedNumber>> PgCatalogueStore::unconfirmedNumbers() const {
    Result<PgRows> rows = m_connection->query("SELECT number, reserved_by, first_labelled FROM "
                                              "tessaline.disks WHERE NOT confirmed ORDER BY number");
    if (!rows) {
        return Cannot("read the catalogue", rows.reason());
    }
    std::vector<UnconfirmedNumber> numbers;
    for (int row = 0; row < rows->size(); ++row) {
        numbers.push_back({static_cast<int>(rows->integer(row, 0)), FromServerText(rows->text(row, 1)),
                           rows->integer(row, 2)});
    }
    return numbers;
}

Result<Done> PgCatalogueStore::relabelDisk(std::int64_t diskId, const DiskRecord& facts,
                                           std::int64_t printedAt) {
    if (Result<Done> done = UpdateFacts(*m_connection, diskId, facts, printedAt); !done) {
        return Cannot("record the new label in the catalogue", done.reason());
    }
    return Done{};
}

Result<Done> PgCatalogueStore::refreshDisk(std::int64_t diskId, const DiskRecord& facts) {
    if (Result<Done> done = UpdateFacts(*m_connection, diskId, facts, std::nullopt); !done) {
        return Cannot("record the disk's facts in the catalogue", done.reason());
    }
    return Done{};
}

Result<std::optional<DiskRecord>> PgCatalogueStore::disk(std::int64_t diskId) const {
    Result<std::optional<DiskRecord>> disk =
        FirstDisk(m_connection->query(std::string(DiskColumns) + "WHERE d.id = $1", {Number(diskId)}));
    if (!disk) {
        return Cannot("read the catalogue", disk.reason());
    }
    return disk;
}

Result<std::vector<DiskRecord>> PgCatalogueStore::disks() const {
    Result<PgRows> rows =
        m_connection->query(std::string(DiskColumns) + "WHERE d.confirmed ORDER BY d.number, d.id");
    if (!rows) {
        return Cannot("read the catalogue", rows.reason());
    }
    return ReadDisks(*rows);
}

Result<Done> PgCatalogueStore::removeDisk(std::int64_t diskId) {
    Result<Done> removed = InTransaction(*m_connection, [&]() -> Result<Done> {
        Result<Done> dropped = DropLists(*m_connection, "disk = $1", {Number(diskId)});
        return Then(dropped, [&] {
            return m_connection->run("DELETE FROM tessaline.disks WHERE id = $1", {Number(diskId)});
        });
    });
    if (!removed) {
        return Cannot("remove the disk from the catalogue", removed.reason());
    }
    return removed;
}

// The list a walk names by `listId`: the disk's own (its id) is whichever list the disk has now.
Result<std::int64_t> PgCatalogueStore::listOf(std::int64_t diskId, std::int64_t listId) const {
    if (listId != diskId) {
        return listId;
    }
    Result<PgRows> list =
        m_connection->query("SELECT list FROM tessaline.disks WHERE id = $1", {Number(diskId)});
    if (!list) {
        return list.failure();
    }
    if (list->size() == 0) {
        return Failure{"the catalogue holds no disk " + Number(diskId)};
    }
    return list->integer(0, 0);
}

Result<std::int64_t> PgCatalogueStore::beginEntries(std::int64_t diskId) {
    std::int64_t list = diskId;
    Result<Done> done = InTransaction(*m_connection, [&]() -> Result<Done> {
        if (Result<Done> known = NeedDisk(*m_connection, diskId); !known) {
            return known;
        }
        if (Result<Done> dropped = DropNewLists(*m_connection, diskId); !dropped) {
            return dropped;
        }
        Result<PgRows> listed = m_connection->query(
            "SELECT 1 FROM tessaline.entries WHERE list = (SELECT list FROM tessaline.disks WHERE id = $1)"
            " LIMIT 1",
            {Number(diskId)});
        if (!listed) {
            return listed.failure();
        }
        if (listed->size() == 0) {
            Result<Done> reset = m_connection->run(
                "UPDATE tessaline.disks SET skipped_folders = 0, complete = false WHERE id = $1",
                {Number(diskId)});
            return Then(reset, [&] {
                return m_connection->run("DELETE FROM tessaline.unreadable WHERE list ="
                                         " (SELECT list FROM tessaline.disks WHERE id = $1)",
                                         {Number(diskId)});
            });
        }
        // The disk keeps its list, to be found, until the new one is complete.
        Result<PgRows> made = m_connection->query(
            "INSERT INTO tessaline.lists (id, disk) VALUES (nextval('tessaline.ids'), $1) RETURNING id",
            {Number(diskId)});
        if (!made) {
            return made.failure();
        }
        list = made->integer(0, 0);
        return Done{};
    });
    if (!done) {
        return Cannot("start the disk's entries in the catalogue", done.reason());
    }
    return list;
}

Result<Done> PgCatalogueStore::addEntries(std::int64_t listId, const std::vector<CatalogueEntry>& batch,
                                          const std::vector<std::string>& unreadableFolders) {
    Result<Done> staged = stageEntries(listId, batch, unreadableFolders);
    return staged ? commitEntries() : staged;
}

Result<Done> PgCatalogueStore::stageEntries(std::int64_t listId, const std::vector<CatalogueEntry>& batch,
                                            const std::vector<std::string>& unreadableFolders) {
    if (m_staged && m_staged->asked != listId) {
        if (Result<Done> committed = commitEntries(); !committed) {
            return committed;
        }
    }
    Result<Done> done = Done{};
    if (!m_staged) {
        Result<PgTransaction> transaction = PgTransaction::begin(*m_connection);
        // A number that is no disk's is a new list's own id.
        Result<std::int64_t> list = Then(transaction, [&] {
            Result<PgRows> disk =
                m_connection->query("SELECT list FROM tessaline.disks WHERE id = $1", {Number(listId)});
            return Then(
                disk, [&] { return Result<std::int64_t>(disk->size() == 1 ? disk->integer(0, 0) : listId); });
        });
        if (list) {
            m_staged.emplace(
                Staged{std::move(transaction).value(), *list, listId, 0, std::chrono::steady_clock::now()});
        } else {
            done = list.failure();
        }
    }
    if (done) {
        done = writeStage(m_staged->list, batch, unreadableFolders);
    }
    if (!done) {
        m_staged.reset();
        return Cannot("add the disk's entries to the catalogue", done.reason());
    }
    m_staged->count += static_cast<std::int64_t>(batch.size());
    if (m_staged->count >= static_cast<std::int64_t>(EntriesPerCommit) ||
        std::chrono::steady_clock::now() - m_staged->since >= StagedLongest) {
        return commitEntries();
    }
    return done;
}

Result<Done> PgCatalogueStore::writeStage(std::int64_t list, const std::vector<CatalogueEntry>& batch,
                                          const std::vector<std::string>& unreadableFolders) {
    CaseFolding& folds = folding();
    std::string rows;
    RowScratch scratch;
    const std::string listText = Number(list);
    for (const CatalogueEntry& entry : batch) {
        AppendRow(rows, listText, entry, folds, scratch);
    }
    Result<Done> done =
        batch.empty() ? Result<Done>(Done{})
                      : m_connection->copyIn("COPY tessaline.entries (list, folder, name, is_folder, size,"
                                             " modified, folded) FROM STDIN",
                                             rows);
    for (const std::string& folder : unreadableFolders) {
        if (!done) {
            break;
        }
        done = m_connection->run(
            "INSERT INTO tessaline.unreadable (list, path) VALUES ($1, $2) ON CONFLICT DO NOTHING",
            {Number(list), ToServerText(folder)});
    }
    return done;
}

Result<Done> PgCatalogueStore::commitEntries() {
    if (!m_staged) {
        return Done{};
    }
    Result<Done> done =
        m_connection->run("UPDATE tessaline.lists SET entry_count = entry_count + $1 WHERE id = $2",
                          {Number(m_staged->count), Number(m_staged->list)});
    if (done) {
        done = m_staged->transaction.commit();
    }
    m_staged.reset();
    if (!done) {
        return Cannot("add the disk's entries to the catalogue", done.reason());
    }
    return done;
}

Result<Done> PgCatalogueStore::finishEntries(std::int64_t diskId, std::int64_t listId, bool complete,
                                             std::uint64_t skippedFolders) {
    if (Result<Done> committed = commitEntries(); !committed) {
        return committed;
    }
    const std::string skipped = Number(static_cast<std::int64_t>(skippedFolders));
    Result<Done> done = InTransaction(*m_connection, [&]() -> Result<Done> {
        if (Result<Done> known = NeedDisk(*m_connection, diskId); !known) {
            return known;
        }
        if (listId == diskId) {
            return m_connection->run(
                "UPDATE tessaline.disks SET complete = $1, skipped_folders = $2 WHERE id = $3",
                {Flag(complete), skipped, Number(diskId)});
        }
        if (!complete) {
            return DropLists(*m_connection, "id = $1", {Number(listId)}); // the old list stays as it was
        }
        // The new list takes the old one's place, all at once.
        Result<PgRows> old = m_connection->query("SELECT list FROM tessaline.disks WHERE id = $1 FOR UPDATE",
                                                 {Number(diskId)});
        if (!old) {
            return old.failure();
        }
        const std::string oldList = Number(old->integer(0, 0));
        Result<Done> step = m_connection->run(
            "UPDATE tessaline.disks SET list = $1, complete = true, skipped_folders = $2 WHERE id = $3",
            {Number(listId), skipped, Number(diskId)});
        return Then(step, [&] { return DropLists(*m_connection, "id = $1", {oldList}); });
    });
    if (!done) {
        return Cannot("finish the disk's entries in the catalogue", done.reason());
    }
    return done;
}

Result<std::vector<CatalogueEntry>> PgCatalogueStore::folderEntries(std::int64_t diskId,
                                                                    const std::string& folder) const {
    Result<PgRows> rows = m_connection->query(
        "SELECT e.name, e.is_folder, e.size, e.modified, e.is_folder AND EXISTS (SELECT 1 FROM"
        " tessaline.unreadable u WHERE u.list = e.list AND u.path ="
        " CASE WHEN e.folder = '' THEN e.name ELSE e.folder || '/' || e.name END)"
        " FROM tessaline.disks d JOIN tessaline.entries e ON e.list = d.list"
        " WHERE d.id = $1 AND e.folder = $2 ORDER BY e.is_folder DESC, e.name",
        {Number(diskId), ToServerText(folder)});
    if (!rows) {
        return Cannot("read the catalogue", rows.reason());
    }
    std::vector<CatalogueEntry> entries;
    entries.reserve(static_cast<std::size_t>(rows->size()));
    for (int row = 0; row < rows->size(); ++row) {
        entries.push_back({folder, FromServerText(rows->text(row, 0)), rows->text(row, 1) == "t",
                           static_cast<std::uint64_t>(rows->integer(row, 2)), rows->integer(row, 3),
                           rows->text(row, 4) == "t"});
    }
    return entries;
}

Result<SearchResult> PgCatalogueStore::search(const std::string& text, std::size_t limit) const {
    const Result<SearchQuery> query = ParseSearch(text);
    if (!query) {
        return query.failure();
    }
    Result<SearchResult> found = SearchServer(*m_connection, folding(), *query, limit);
    if (!found) {
        return Cannot("search the catalogue", found.reason());
    }
    return found;
}

Result<Done> PgCatalogueStore::forEachHit(const std::string& text, const HitVisitor& visit,
                                          bool withTotal) const {
    const Result<SearchQuery> query = ParseSearch(text);
    if (!query) {
        return query.failure();
    }
    Result<Done> done = VisitServerHits(*m_connection, folding(), *query, visit, withTotal);
    if (!done) {
        return Cannot("search the catalogue", done.reason());
    }
    return done;
}

Result<Done> PgCatalogueStore::backup(const std::string&) const {
    return Failure{"the shared catalogue is kept on its server, " + m_name +
                   ", and is backed up there, with the server's own tools: for instance pg_dump "
                   "--schema=tessaline --format=custom, run by an administrator"};
}

void PgCatalogueStore::interrupt() const {
    m_connection->interrupt();
}
