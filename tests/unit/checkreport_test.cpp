/*
 * Tests the CSV report text, ISO timestamps in a chosen time zone, the building of report rows
 * from input results, and the writing of whole files. LocalZone saves TZ before a test and
 * restores it after. WholeFile gives each test a fresh folder. The file tests use either
 * writewholefile alone or the sequence prepare, then start, append and finish or rewrite, then
 * drop, and check both the contents and the folder's listing.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "check/checkreport.hpp"
#include "inputs/times.hpp"
#include "platform/wholefile.hpp"

namespace {

// A report row with no times, for verdicts that saw no change.
ReportRow row(int8_t input, Verdict verdict, const char* detail, int32_t edges)
{
    ReportRow row;
    row.input = input;
    row.verdict = verdict;
    row.detail = detail;
    row.edges = edges;
    return row;
}

// Takes the row by value and returns it with its start and duration set.
ReportRow timed(ReportRow row, const LocalMoment& start, int64_t durationms)
{
    row.timed = true;
    row.start = start;
    row.durationms = durationms;
    return row;
}

TEST(CheckReport, IsTheHeaderThenOneRowPerInputInListOrder)
{
    const std::vector<ReportRow> rows = {
        timed(row(12, Verdict::ok, "", 2), {2026, 12, 16, 8, 15, 2, 431, 3600}, 180),
        timed(row(3, Verdict::insieme, "3+4+9", 2), {2026, 12, 16, 8, 15, 9, 2, 3600}, 0),
        row(0, Verdict::nessunarisposta, "", 0),
        timed(row(15, Verdict::rimbalzi, "6", 6), {2026, 12, 16, 8, 16, 0, 0, 3600}, 1234),
        row(7, Verdict::nonprovato, "", 0),
    };
    // Byte and bit come from the input: 12 gives byte 1 bit 4, 3 gives byte 0 bit 3, 15 gives byte
    // 1 bit 7. Rows keep their given order. An untimed row leaves inizio and durata_ms empty,
    // while a timed row of 0 ms writes 0.
    EXPECT_EQ(checkreport(rows, false),
              "ingresso;byte;bit;sigla;descrizione;esito;dettaglio;fronti;inizio;durata_ms\n"
              "12;1;4;;;ok;;2;2026-12-16T08:15:02.431+01:00;180\n"
              "3;0;3;;;insieme;3+4+9;2;2026-12-16T08:15:09.002+01:00;0\n"
              "0;0;0;;;nessuna risposta;;0;;\n"
              "15;1;7;;;rimbalzi;6;6;2026-12-16T08:16:00.000+01:00;1234\n"
              "7;0;7;;;non provato;;0;;\n");
    // No rows gives the header line alone.
    EXPECT_EQ(checkreport({}, false),
              "ingresso;byte;bit;sigla;descrizione;esito;dettaglio;fronti;inizio;durata_ms\n");
    // With an I/O list's names: a field with the separator or a quote is quoted.
    std::vector<ReportRow> named = {rows[0], rows[1]};
    named[0].tag = "PS104";
    named[0].description = "Pressostato aria; linea 2";
    named[1].tag = "FC\"7";
    named[1].description = "Finecorsa";
    // The description with ';' is quoted, and the tag's quote is doubled inside quotes.
    EXPECT_EQ(checkreport(named, false),
              "ingresso;byte;bit;sigla;descrizione;esito;dettaglio;fronti;inizio;durata_ms\n"
              "12;1;4;PS104;\"Pressostato aria; linea 2\";ok;;2;2026-12-16T08:15:02.431+01:00;180\n"
              "3;0;3;\"FC\"\"7\";Finecorsa;insieme;3+4+9;2;2026-12-16T08:15:09.002+01:00;0\n");
    // A re-test's: the previous result of the rows checked again, none on the others.
    named[1].retested = true;
    named[1].previous = Verdict::nessunarisposta;
    // A re-test adds a last column: rows not checked again end with an empty field.
    EXPECT_EQ(
        checkreport(named, true),
        "ingresso;byte;bit;sigla;descrizione;esito;dettaglio;fronti;inizio;durata_ms;"
        "esito_precedente\n"
        "12;1;4;PS104;\"Pressostato aria; linea 2\";ok;;2;2026-12-16T08:15:02.431+01:00;180;\n"
        "3;0;3;\"FC\"\"7\";Finecorsa;insieme;3+4+9;2;2026-12-16T08:15:09.002+01:00;0;"
        "nessuna risposta\n");
}

// Runs a test in a time zone of its own, then restores the one it found.
class LocalZone : public testing::Test {
  protected:
    // hadzone tells an unset TZ apart from an empty one, so TearDown can restore either state.
    void SetUp() override
    {
        const char* zone = std::getenv("TZ");
        hadzone = zone != nullptr;
        oldzone = hadzone ? zone : "";
    }

    void TearDown() override
    {
        if (hadzone) {
            setenv("TZ", oldzone.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        // tzset makes the C library read TZ again; without it, later local-time conversions could
        // keep the previous zone.
        tzset();
    }

    static void use(const char* zone)
    {
        setenv("TZ", zone, 1);
        tzset();
    }

    // Milliseconds since the epoch, negative for moments before it.
    static std::chrono::system_clock::time_point at(int64_t milliseconds)
    {
        return std::chrono::system_clock::time_point(std::chrono::milliseconds(milliseconds));
    }

  private:
    bool hadzone = false;
    std::string oldzone;
};

TEST_F(LocalZone, IsoTimestampHasMillisecondsAndTheOffset)
{
    struct Case {
        const char* zone;
        int64_t milliseconds;
        const char* expected;
    };
    // A POSIX TZ rule: one hour east of UTC, with summer time from the last Sunday of March to the
    // last Sunday of October.
    const char* const rome = "CET-1CEST,M3.5.0,M10.5.0/3";
    // Summer gives +02:00 and winter gives +01:00. The last millisecond before the spring change
    // is 01:59:59.999, and the next one is 03:00:00.000. A time of -1 ms gives 1969 with .999, so
    // negative times round down. In POSIX the sign is inverted: "<-0330>3:30" is 3:30 behind UTC.
    const Case cases[] = {
        {rome, 1797405302431, "2026-12-16T08:15:02.431+01:00"},
        {rome, 1782900000000, "2026-07-01T12:00:00.000+02:00"},
        {rome, 1774745999999, "2026-03-29T01:59:59.999+01:00"},
        {rome, 1774746000000, "2026-03-29T03:00:00.000+02:00"},
        {"UTC0", -1, "1969-12-31T23:59:59.999+00:00"},
        {"<-0330>3:30", 1767225600005, "2025-12-31T20:30:00.005-03:30"},
        {"<+0545>-5:45", 1767225600005, "2026-01-01T05:45:00.005+05:45"},
    };
    for (const Case& c : cases) {
        use(c.zone);
        // The zone is streamed so a failure names its case.
        EXPECT_EQ(isotime(at(c.milliseconds)), c.expected) << c.zone;
    }
}

InputResult result(int8_t input, Verdict verdict, const char* detail, int32_t edges)
{
    InputResult result;
    result.input = input;
    result.verdict = verdict;
    result.detail = detail;
    result.edges = edges;
    return result;
}

TEST_F(LocalZone, ReportTimesComeFromTheFirstAndLastChange)
{
    use("CET-1CEST,M3.5.0,M10.5.0/3");
    InputResult pressed = result(3, Verdict::ok, "", 2);
    pressed.changed = true;
    pressed.firstchange = 1797405302431;
    pressed.lastchange = 1797405302611;
    InputResult held = result(4, Verdict::bloccato, "4", 1);
    held.changed = true;
    held.firstchange = 1797405302431;
    held.lastchange = 1797405302431;
    IoList names;
    names.inputs[3] = {true, "PS104", "Pressostato"};
    // Rows keep the results' order. A row's start is the first change and its duration is last
    // minus first: 1797405302611 − 1797405302431 = 180. The held input changed once, so it is
    // timed with 0 ms. Input 5 never changed, so it stays untimed.
    const std::vector<ReportRow> rows =
        reportrows({pressed, result(5, Verdict::nessunarisposta, "", 0), held,
                    result(6, Verdict::pending, "", 0)},
                   names);
    ASSERT_EQ(rows.size(), 4U);
    EXPECT_EQ(isotextof(rows[0].start, true), "2026-12-16T08:15:02.431+01:00");
    EXPECT_EQ(rows[0].durationms, 180);
    EXPECT_EQ(rows[0].tag, "PS104");
    EXPECT_EQ(rows[0].description, "Pressostato");
    EXPECT_FALSE(rows[1].timed);
    EXPECT_TRUE(rows[2].timed);
    EXPECT_EQ(isotextof(rows[2].start, true), "2026-12-16T08:15:02.431+01:00");
    EXPECT_EQ(rows[2].durationms, 0);
    // Not judged yet: non provato in the reports.
    EXPECT_EQ(rows[3].verdict, Verdict::nonprovato);
}

// A folder of its own for each test, removed after it.
class WholeFile : public testing::Test {
  protected:
    void SetUp() override
    {
        // Naming the folder after the test keeps tests apart. Removing it first clears what an
        // earlier run may have left behind.
        folder = std::filesystem::path(testing::TempDir()) /
                 ("wholefile_" +
                  std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }

    void TearDown() override
    {
        std::filesystem::remove_all(folder);
    }

    static std::string contentsof(const std::filesystem::path& path)
    {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    static void put(const std::filesystem::path& path, const std::string& contents)
    {
        // The temporary stream is flushed and closed at the end of the statement, before the test
        // reads the file.
        std::ofstream(path, std::ios::binary) << contents;
    }

    // The names in the folder, sorted.
    std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            found.push_back(entry.path().filename().string());
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    std::filesystem::path folder;
};

// CRLF line ends make the byte-exact comparisons catch any line-end translation.
const std::string report = "ingresso;byte\r\n3;0\r\n";

TEST_F(WholeFile, IsWrittenWithNothingBesideIt)
{
    const std::filesystem::path path = folder / "loopcheck.csv";
    ASSERT_TRUE(writewholefile(path.string(), report));
    EXPECT_EQ(contentsof(path), report);
    // Only the report is left: no temporary file remains beside it.
    EXPECT_EQ(names(), std::vector<std::string>{"loopcheck.csv"});
}

TEST_F(WholeFile, ReplacesAnOlderFile)
{
    const std::filesystem::path path = folder / "loopcheck.csv";
    put(path, std::string(1000, 'x'));
    ASSERT_TRUE(writewholefile(path.string(), report));
    EXPECT_EQ(contentsof(path), report);
    EXPECT_EQ(names(), std::vector<std::string>{"loopcheck.csv"});
}

TEST_F(WholeFile, InAFolderThatDoesNotExistFails)
{
    const std::filesystem::path path = folder / "missing" / "loopcheck.csv";
    // With the folder missing the write fails, and nothing is created in the test folder.
    EXPECT_FALSE(writewholefile(path.string(), report));
    EXPECT_TRUE(names().empty());
}

// A file and a folder named like possible temporaries must survive the write unchanged.
TEST_F(WholeFile, NeverTouchesAFileOfTheUsersBesideIt)
{
    const std::filesystem::path path = folder / "loopcheck.csv";
    put(path, "old report\r\n");
    put(folder / "loopcheck.csv.tmp", "mine");
    std::filesystem::create_directory(folder / "loopcheck.csv.new");
    ASSERT_TRUE(writewholefile(path.string(), report));
    EXPECT_EQ(contentsof(path), report);
    EXPECT_EQ(contentsof(folder / "loopcheck.csv.tmp"), "mine");
    EXPECT_EQ(names(), (std::vector<std::string>{"loopcheck.csv", "loopcheck.csv.new",
                                                 "loopcheck.csv.tmp"}));
}

TEST_F(WholeFile, PreparedKeepsAnExistingFileUnlessToBeReplaced)
{
    const std::filesystem::path path = folder / "loopcheck.csv";
    put(path, "signed\r\n");
    ::WholeFile file;
    std::string reason;
    // Without leave to replace, an existing file makes preparation fail, sets existed, and creates
    // nothing.
    EXPECT_FALSE(preparewholefile(path.string(), false, file, reason));
    EXPECT_TRUE(file.existed);
    EXPECT_EQ(names(), std::vector<std::string>{"loopcheck.csv"});

    // Replaced, through a symbolic link, it keeps its permissions.
    std::filesystem::permissions(path, std::filesystem::perms(0640));
    const std::filesystem::path link = folder / "latest.csv";
    std::filesystem::create_symlink("loopcheck.csv", link);
    // Replacing through a link rewrites the link's target. The link stays a link and the target
    // keeps its 0640 permissions.
    ASSERT_TRUE(preparewholefile(link.string(), true, file, reason)) << reason;
    // No temporary file between writes: an end that gives up a call leaves none.
    EXPECT_EQ(names(), (std::vector<std::string>{"latest.csv", "loopcheck.csv"}));
    ASSERT_TRUE(rewritewholefile(file, report, reason)) << reason;
    EXPECT_EQ(names(), (std::vector<std::string>{"latest.csv", "loopcheck.csv"}));
    ASSERT_TRUE(rewritewholefile(file, report + "4;0\r\n", reason)) << reason;
    // After the drop the file holds the last rewrite, and the folder holds the same two names as
    // before.
    dropwholefile(file);
    EXPECT_EQ(contentsof(path), report + "4;0\r\n");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0640));
    EXPECT_EQ(names(), (std::vector<std::string>{"latest.csv", "loopcheck.csv"}));
}

TEST_F(WholeFile, RefusesWhatIsNotAFileEvenToBeReplaced)
{
    // A pipe, also reached through a link, as a device would be: a file of
    // ours would take its name.
    const std::filesystem::path pipe = folder / "pipe";
    // Both the pipe and a link to it must be refused, by prepare with a reason and by the one-call
    // write; the pipe must stay a pipe.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::filesystem::path link = folder / "link";
    std::filesystem::create_symlink("pipe", link);
    for (const std::filesystem::path& path : {pipe, link}) {
        ::WholeFile file;
        std::string reason;
        EXPECT_FALSE(preparewholefile(path.string(), true, file, reason)) << path;
        EXPECT_FALSE(reason.empty()) << path;
        EXPECT_FALSE(writewholefile(path.string(), report)) << path;
    }
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
    EXPECT_EQ(names(), (std::vector<std::string>{"link", "pipe"}));
}

// The temporary file's name is none that others can foresee: the names
// that the program's id and a count would give, planted beside the report,
// neither stop the write nor are touched. It is written through the
// descriptor that created it.
TEST_F(WholeFile, TemporaryNamesCannotBeForeseen)
{
    const std::filesystem::path path = folder / "loopcheck.csv";
    // Plants 100 pipes at the names that the process id and counts 0 to 99 would give.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string planted = path.string() + ".rioconsole-" + std::to_string(getpid()) +
                                    "-" + std::to_string(attempt) + ".tmp";
        ASSERT_EQ(mkfifo(planted.c_str(), 0600), 0);
    }
    ::WholeFile file;
    std::string reason;
    ASSERT_TRUE(preparewholefile(path.string(), true, file, reason)) << reason;
    ASSERT_TRUE(startwholefile(file, reason)) << reason;
    const std::string first = file.temporary;
    struct stat named = {};
    struct stat open = {};
    ASSERT_EQ(stat(first.c_str(), &named), 0);
    // The same inode under the name and behind the handle shows the data goes to the file that was
    // created, not to one swapped in under its name.
    ASSERT_EQ(fstat(static_cast<int>(file.handle), &open), 0);
    EXPECT_EQ(named.st_ino, open.st_ino);
    ASSERT_TRUE(appendwholefile(file, report, reason) && finishwholefile(file, reason)) << reason;
    ASSERT_TRUE(startwholefile(file, reason)) << reason;
    // A second start gives a new name that does not contain the process id.
    EXPECT_NE(file.temporary, first);
    EXPECT_EQ(file.temporary.find(std::to_string(getpid())), std::string::npos) << file.temporary;
    dropwholefile(file);
    EXPECT_EQ(contentsof(path), report);
    // The 100 planted pipes plus the report make 101, so no temporary is left after the drop.
    EXPECT_EQ(names().size(), 101U);
}

// A link that another user planted in a sticky folder that everyone can
// write is not followed, as the last part of the name or one before it,
// whatever the kernel's protected_symlinks says; one of the folder's owner is.
TEST_F(WholeFile, RefusesALinkPlantedInASharedFolder)
{
    // Only root can give a link to another user with lchown, so the test is skipped otherwise.
    if (geteuid() != 0) {
        GTEST_SKIP() << "giving a link to another user takes root";
    }
    const std::filesystem::path shared = folder / "shared";
    std::filesystem::create_directory(shared);
    std::filesystem::permissions(shared, std::filesystem::perms(01777));
    std::filesystem::create_directory(folder / "chosen");
    const uid_t nobody = 65534;
    struct Case {
        const char* link;
        const char* target;
        const char* named;
        uid_t owner;
        bool followed;
    };
    // A link owned by another user is refused, whether it is the last part of the name or a folder
    // before it. A link owned by root, who runs the test and owns the shared folder, is followed.
    const Case cases[] = {
        {"report.csv", "../chosen/report.csv", "shared/report.csv", nobody, false},
        {"folder", "../chosen", "shared/folder/report.csv", nobody, false},
        {"own.csv", "../chosen/own.csv", "shared/own.csv", 0, true},
    };
    for (const Case& entry : cases) {
        const std::filesystem::path link = shared / entry.link;
        std::filesystem::create_symlink(entry.target, link);
        ASSERT_EQ(lchown(link.c_str(), entry.owner, entry.owner), 0);
        ::WholeFile file;
        std::string reason;
        EXPECT_EQ(writewholefile((folder / entry.named).string(), report), entry.followed)
            << entry.named;
        EXPECT_EQ(preparewholefile((folder / entry.named).string(), true, file, reason),
                  entry.followed)
            << entry.named;
        // A reason is given exactly when the link is refused.
        EXPECT_EQ(reason.empty(), entry.followed) << reason;
        dropwholefile(file);
    }
    // Neither refused case wrote through its link, while the followed one wrote the report.
    EXPECT_FALSE(std::filesystem::exists(folder / "chosen" / "report.csv"));
    EXPECT_EQ(contentsof(folder / "chosen" / "own.csv"), report);
}

TEST_F(WholeFile, RemovesTheTemporaryWhenTheRenameFails)
{
    // A folder that is not empty cannot be replaced by a file.
    const std::filesystem::path path = folder / "loopcheck.csv";
    // A folder that is not empty sits where the report should go, so the final rename fails. The
    // write must report failure, leave the folder's contents alone and remove its temporary, so
    // only the one name remains.
    std::filesystem::create_directory(path);
    put(path / "kept", "kept");
    EXPECT_FALSE(writewholefile(path.string(), report));
    EXPECT_EQ(contentsof(path / "kept"), "kept");
    EXPECT_EQ(names(), std::vector<std::string>{"loopcheck.csv"});
}

} // namespace
