/*
 * Tests the keyboard-driven field simulation and the inputs file it feeds. A field::Field runs in
 * simulated milliseconds: presskey queues presses, holds, a bus loss or an all-off at a given
 * moment; nextchange tells when the state next changes; advance moves it there; and filetext
 * renders the two input bytes or a bus-lost line. The Keys cases drive that loop step by step.
 * Other tests check that filetext is the form sim::inputsfromfile reads, the screen layout, that
 * writeatomic never shows a reader a partial file, the one-writer lock, and the default file's
 * location.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "simmodule/field/field.hpp"
#include "simmodule/field/fieldscreen.hpp"
#include "simmodule/field/inputsfile.hpp"
#include "simmodule/settings.hpp"

namespace {

// Up to moment at, the field advances at each change, as the program's loop
// does (only at at itself when late: a wake that came late); then the keys
// are typed, and the inputs file holds expect.
struct Step {
    int64_t at;
    const char* keys;
    const char* expect;
    // When true, the step skips the catch-up loop and advances straight to at, like a wake that
    // arrives after several changes were already due.
    bool late = false;
};

struct KeysCase {
    const char* name;
    std::vector<Step> steps;
};

// filetext with all sixteen inputs off.
const char off[] = "0x00,0x00\n";
const char lost[] = "bus lost\n";

class Keys : public testing::TestWithParam<KeysCase> {};

TEST_P(Keys, WriteTheInputsFile)
{
    field::Field state;
    for (const Step& step : GetParam().steps) {
        // The field catches up one change at a time, each at its own moment, before the keys of
        // the step are pressed.
        while (!step.late && field::nextchange(state) <= step.at) {
            field::advance(state, field::nextchange(state));
        }
        for (const char* key = step.keys; *key != '\0'; ++key) {
            // Every key of a step is pressed at the same moment step.at, so "22" queues a second
            // press behind the first.
            field::presskey(state, *key, step.at);
        }
        // A final advance to at itself. In a late step this is the only advance, and it applies
        // one change, as latewake shows.
        field::advance(state, step.at);
        EXPECT_EQ(field::filetext(state), step.expect) << "at " << step.at;
    }
}

// Keys 0-9 and a-f name inputs 0-15: "3" gives 0x08,0x00, and "a" adds bit 2 of byte 1. A press
// lasts 200 ms, and a queued press starts 200 ms after the previous one ends. "h" makes the next
// input key hold until "h" and that key again, and any other key cancels a pending "h". "l" shows
// bus lost for 1000 ms from the latest "l" while presses keep running unseen. "o" clears holds and
// presses but not a loss.
INSTANTIATE_TEST_SUITE_P(
    Field, Keys,
    testing::Values(
        KeysCase{"press", {{0, "3", "0x08,0x00\n"}, {199, "", "0x08,0x00\n"}, {200, "", off}}},
        KeysCase{"inputs8to15",
                 {{0, "8", "0x00,0x01\n"},
                  {0, "F", "0x00,0x81\n"},
                  {0, "a", "0x00,0x85\n"},
                  {200, "", off}}},
        KeysCase{"twopresses",
                 {{0, "22", "0x04,0x00\n"},
                  {200, "", off},
                  {399, "", off},
                  {400, "", "0x04,0x00\n"},
                  {600, "", off},
                  {5000, "", off}}},
        KeysCase{"typedaheadcapped",
                 {{0, "11111111", "0x02,0x00\n"},
                  {1600, "", "0x02,0x00\n"},
                  {1800, "", off},
                  {2000, "", off},
                  {2200, "", off}}},
        // A late wake ends one step at a time: no press is skipped.
        KeysCase{"latewake",
                 {{0, "33", "0x08,0x00\n"},
                  {1000, "", off, true},
                  {1200, "", "0x08,0x00\n"},
                  {1400, "", off}}},
        KeysCase{"hold",
                 {{0, "h4", "0x10,0x00\n"}, {60000, "", "0x10,0x00\n"}, {60000, "h4", off}}},
        KeysCase{
            "pressheldignored",
            {{0, "h4", "0x10,0x00\n"}, {10, "4", "0x10,0x00\n"}, {20, "h4", off}, {300, "", off}}},
        KeysCase{"holdduringpress",
                 {{0, "5", "0x20,0x00\n"},
                  {100, "h5", "0x20,0x00\n"},
                  {400, "", "0x20,0x00\n"},
                  {500, "h5", off}}},
        KeysCase{"hotherkeycancels", {{0, "hx6", "0x40,0x00\n"}, {200, "", off}}},
        KeysCase{"hhcancels", {{0, "hh7", "0x80,0x00\n"}, {200, "", off}}},
        KeysCase{"losebus",
                 {{0, "h3", "0x08,0x00\n"},
                  {10, "l", lost},
                  {1009, "", lost},
                  {1010, "", "0x08,0x00\n"}}},
        KeysCase{"losebusagainextends",
                 {{0, "l", lost}, {900, "l", lost}, {1800, "", lost}, {1900, "", off}}},
        KeysCase{"pressduringloss", {{0, "l9", lost}, {100, "", lost}, {1000, "", off}}},
        KeysCase{"alloff",
                 {{0, "h0h8", "0x01,0x01\n"},
                  {0, "99", "0x01,0x03\n"},
                  {50, "o", off},
                  {250, "", off},
                  {450, "", off}}},
        KeysCase{"alloffkeepsloss", {{0, "h0l", lost}, {10, "o", lost}, {1000, "", off}}},
        KeysCase{"otherkeysnothing", {{0, "gxz \n\033", off}}}),
    [](const testing::TestParamInfo<KeysCase>& info) { return std::string(info.param.name); });

TEST(Field, EndsOnQAndKnowsWhenNothingIsPending)
{
    field::Field state;
    field::presskey(state, '3', 0);
    // A press makes its end at pressms the one pending change. After it nothing is pending, and a
    // hold alone schedules nothing.
    EXPECT_EQ(field::nextchange(state), field::pressms);
    field::advance(state, field::pressms);
    EXPECT_EQ(field::nextchange(state), field::never);
    field::presskey(state, 'h', 250);
    field::presskey(state, '4', 250);
    EXPECT_EQ(field::nextchange(state), field::never);
    EXPECT_FALSE(state.ended);
    field::presskey(state, 'q', 300);
    // 'q' sets ended and nothing else is checked here.
    EXPECT_TRUE(state.ended);
}

// What the press program writes is what the simulated module reads.
TEST(Field, FileTextIsTheModulesForm)
{
    field::Field state;
    // h then c holds input 12, bit 4 of byte 1, and 1 presses input 1, bit 1 of byte 0, which
    // gives 0x02 and 0x10.
    field::presskey(state, 'h', 0);
    field::presskey(state, 'c', 0);
    field::presskey(state, '1', 0);
    const std::string path = testing::TempDir() + "field_form";
    std::ofstream(path) << field::filetext(state);
    sim::InputBytes bytes{};
    ASSERT_TRUE(sim::inputsfromfile(path, bytes));
    EXPECT_EQ(bytes[0], 0x02);
    EXPECT_EQ(bytes[1], 0x10);
    // The bus-lost text is refused by inputsfromfile.
    state.lost = true;
    std::ofstream(path) << field::filetext(state);
    EXPECT_FALSE(sim::inputsfromfile(path, bytes));
    (void)std::remove(path.c_str());
}

TEST(FieldScreen, ShowsEachInputWithinEightyColumns)
{
    field::Field state;
    field::presskey(state, 'h', 0);
    field::presskey(state, 'f', 0);
    field::presskey(state, '2', 0);
    field::presskey(state, 'h', 0);
    // h f holds input 15 and 2 presses input 2, while the last h leaves a hold pending. The now
    // row shows input 0 first, with . for off, # for pressed and H for held.
    const std::string text = field::screen(state, "/run/inputs", "cannot write /run/inputs");
    std::istringstream lines(text);
    std::string line;
    std::vector<std::string> all;
    while (std::getline(lines, line)) {
        EXPECT_LT(line.size(), 80U) << line;
        all.push_back(line);
    }
    ASSERT_GE(all.size(), 5U);
    EXPECT_EQ(all[0], "simulated inputs in /run/inputs");
    EXPECT_EQ(all[3], "now     .  .  #  .  .  .  .  .     .  .  .  .  .  .  .  H");
    EXPECT_NE(text.find("h: the next input key holds"), std::string::npos);
    // The problem text passed to screen ends the screen.
    EXPECT_EQ(all.back(), "cannot write /run/inputs");
    EXPECT_LE(all.size(), 13U);
}

class InputsFile : public testing::Test {
  protected:
    void SetUp() override
    {
        // mkdtemp replaces the XXXXXX in place, so pattern becomes the new folder's name.
        std::string pattern = testing::TempDir() + "inputsfileXXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        path = folder + "/inputs";
    }
    void TearDown() override
    {
        // Every entry left in the folder is removed before rmdir, whose failure is ignored.
        for (const std::string& name : names()) {
            (void)std::remove((folder + "/" + name).c_str());
        }
        (void)rmdir(folder.c_str());
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        DIR* directory = opendir(folder.c_str());
        // An entry is read only while the folder is open. If opendir failed, the loop ends at once
        // and the list is empty.
        while (dirent* entry = directory != nullptr ? readdir(directory) : nullptr) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                found.push_back(name);
            }
        }
        if (directory != nullptr) {
            (void)closedir(directory);
        }
        return found;
    }
    std::string folder;
    std::string path;
};

// A reader that reads the file over and over while it is rewritten sees
// the old text or the new, never a part or an empty file.
TEST_F(InputsFile, ReaderNeverSeesAPart)
{
    std::string problem;
    const std::string texts[2] = {"0x00,0x00\n", "0xFF,0x81\n"};
    ASSERT_TRUE(field::writeatomic(path, texts[0], problem)) << problem;
    std::atomic<bool> done{false};
    std::vector<std::string> wrong;
    // The reader keeps at most five unexpected texts. wrong is read by the main thread only after
    // join.
    std::thread reader([&] {
        while (!done) {
            std::ifstream stream(path, std::ios::binary);
            const std::string seen((std::istreambuf_iterator<char>(stream)),
                                   std::istreambuf_iterator<char>());
            if (seen != texts[0] && seen != texts[1] && wrong.size() < 5) {
                wrong.push_back(seen);
            }
        }
    });
    // 3000 alternating rewrites, stopping at the first failure, whose reason problem keeps.
    for (int index = 0; index < 3000 && problem.empty(); ++index) {
        (void)field::writeatomic(path, texts[index % 2], problem);
    }
    done = true;
    reader.join();
    EXPECT_EQ(problem, "");
    EXPECT_TRUE(wrong.empty()) << "seen: " << testing::PrintToString(wrong);
    // Only the target remains, so no temporary file was left in the folder.
    EXPECT_EQ(names(), std::vector<std::string>{"inputs"});
}

TEST_F(InputsFile, FailureSaysWhyAndLeavesNothing)
{
    std::string problem;
    // A missing parent folder fails, and problem names that folder.
    EXPECT_FALSE(field::writeatomic(folder + "/missing/inputs", off, problem));
    EXPECT_NE(problem.find(folder + "/missing"), std::string::npos) << problem;
    // A folder in the file's place: nothing renamed over it, nothing left.
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    EXPECT_FALSE(field::writeatomic(path, off, problem));
    // problem says which path could not be replaced.
    EXPECT_NE(problem.find("cannot replace " + path), std::string::npos) << problem;
    EXPECT_EQ(names(), std::vector<std::string>{"inputs"});
}

TEST_F(InputsFile, OnePressProgramAtATime)
{
    bool busy = true;
    std::string problem;
    // A successful call returns a descriptor that holds the lock while it stays open, and clears
    // busy. A second call, even from this process, gets -1 with busy set.
    const int first = field::lockinputs(path, busy, problem);
    ASSERT_GE(first, 0) << problem;
    EXPECT_FALSE(busy);
    EXPECT_EQ(field::lockinputs(path, busy, problem), -1);
    EXPECT_TRUE(busy);
    EXPECT_EQ(problem, path + " is pressed from another terminal already");
    (void)close(first);
    // Closing the first descriptor releases the lock, so the next call succeeds.
    const int again = field::lockinputs(path, busy, problem);
    EXPECT_GE(again, 0) << problem;
    (void)close(again);
}

TEST(InputsFolder, DefaultIsPrivateToTheUser)
{
    // The variable is saved here and restored below, so later tests see the environment unchanged.
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string keep = saved != nullptr ? saved : "";
    (void)setenv("XDG_RUNTIME_DIR", "/run/user/1000", 1);
    EXPECT_EQ(field::defaultpath(), "/run/user/1000/rioconsole-sim/inputs");
    (void)setenv("XDG_RUNTIME_DIR", "relative", 1);
    // A relative XDG_RUNTIME_DIR is not used. The fallback folder name carries the user id as
    // rioconsole-sim-<uid>, and the path still ends in /inputs.
    const std::string fallback = field::defaultpath();
    EXPECT_EQ(fallback.substr(fallback.size() - 7), "/inputs");
    EXPECT_NE(fallback.find("/rioconsole-sim-" + std::to_string(getuid()) + "/"),
              std::string::npos);
    if (saved != nullptr) {
        (void)setenv("XDG_RUNTIME_DIR", keep.c_str(), 1);
    } else {
        (void)unsetenv("XDG_RUNTIME_DIR");
    }
    std::string problem;
    std::string folder = testing::TempDir() + "fieldfolderXXXXXX";
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string file = folder + "/made/inputs";
    // The file's parent folder is created with mode 0700.
    EXPECT_TRUE(field::makedefaultfolder(file, problem)) << problem;
    struct stat status {};
    ASSERT_EQ(stat((folder + "/made").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777U, 0700U);
    // A file in the folder's place is refused.
    std::ofstream(folder + "/taken") << "x";
    // A regular file in the folder's place is refused with a message naming that path.
    EXPECT_FALSE(field::makedefaultfolder(folder + "/taken/inputs", problem));
    EXPECT_EQ(problem, folder + "/taken is not a folder of this user's");
    (void)rmdir((folder + "/made").c_str());
    (void)std::remove((folder + "/taken").c_str());
    (void)rmdir(folder.c_str());
}

} // namespace
