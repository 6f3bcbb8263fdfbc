/*
 * Checks how the host's settings file is saved, read back and protected when something is wrong
 * with it. The tests write real settings or damaged bytes into a scratch folder, call Read and
 * compare its outcome, its message and the files on disk. Between them they cover four outcomes:
 * Loaded, Missing, KeptAside and Unreadable. Common to them is that the user's bytes survive: a
 * save goes through a second file, bad content is moved to another name, and what cannot be opened
 * is left alone.
 */
#include "settings/SettingsStream.h"
#include "tests/host/HostTestSupport.h"
#include "tests/settings/MemoryByteStream.h"
#include "tools/tavrino-host/SettingsFile.h"
#include <gtest/gtest.h>

namespace {

// The control state comes from the real SaveSettings, so it is a valid stream. Repeated calls give
// equal settings, which lets tests compare a file with a freshly encoded sample.
HostSettings Sample() {
    FeedSettings feeds;
    feeds.FeedList = u"http://127.0.0.1:1/en URL ";
    MemoryByteStream stream;
    SaveSettings(stream, feeds);
    HostSettings settings;
    settings.Placement = {StripDock::Bottom, 40, 0, 500};
    settings.ControlState = stream.Bytes();
    return settings;
}

std::string Encoded(const HostSettings& settings) {
    const auto bytes = EncodeHostSettings(settings);
    return std::string(bytes.begin(), bytes.end());
}

TEST(SettingsFile, SavesByReplacingAndReadsBack) {
    ScratchFolder folder;
    // The folder of the file is made as needed.
    SettingsFile file(folder / L"Tavrino\\Tavrino.settings");
    // Reading does not need the folder to exist: a file that was never saved is Missing, not an
    // error.
    EXPECT_EQ(file.Read().Result, SettingsFile::Outcome::Missing);
    std::wstring error;
    HostSettings settings = Sample();
    ASSERT_TRUE(file.Write(settings, error)) << std::string(error.begin(), error.end());
    // Makes the second save differ from the first, so the byte comparison below shows that the old
    // content was really replaced.
    settings.Placement.Width = 600;
    ASSERT_TRUE(file.Write(settings, error));
    EXPECT_FALSE(Exists(file.NewFileName()));
    EXPECT_EQ(ReadBytes(file.Path()), Encoded(settings));

    // A second object has nothing in memory from the first, so what it returns must come from the
    // disk.
    SettingsFile again(file.Path());
    const auto read = again.Read();
    ASSERT_EQ(read.Result, SettingsFile::Outcome::Loaded);
    EXPECT_EQ(read.Settings.Placement, settings.Placement);
    EXPECT_EQ(read.Settings.ControlState, settings.ControlState);
    EXPECT_TRUE(read.Message.empty());
}

// What a crash in the middle of a save leaves: a new file, complete or not,
// beside the old one, which is still whole.
TEST(SettingsFile, AnInterruptedSaveLeavesTheOldFileInForce) {
    ScratchFolder folder;
    SettingsFile file(folder / L"Tavrino.settings");
    std::wstring error;
    ASSERT_TRUE(file.Write(Sample(), error));
    // Seven bytes of the encoding stand for a new file that was cut short. Read must go by the old
    // file, and the next Write must get past the leftover and clear it away.
    WriteBytes(file.NewFileName(), Encoded(Sample()).substr(0, 7));
    SettingsFile next(file.Path());
    EXPECT_EQ(next.Read().Result, SettingsFile::Outcome::Loaded);
    ASSERT_TRUE(next.Write(Sample(), error));
    EXPECT_FALSE(Exists(file.NewFileName()));
}

// Three kinds of bad content: settings that lack their last five bytes, noise, and a control
// stream without the host's own encoding around it.
TEST(SettingsFile, AFileThatIsNoSettingsIsKeptAsideAndTheNextSaveWorks) {
    const std::string whole = Encoded(Sample());
    const auto control = Sample().ControlState;
    std::string noise(300, '\0');
    // A fixed pattern and not a random one, so a failure can be repeated: the first values are 0,
    // 138 and 25.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>(i * 7919 % 251);
    const struct {
        const char* Name;
        std::string Bytes;
    } cases[] = {
        {"truncated", whole.substr(0, whole.size() - 5)},
        {"random bytes", noise},
        {"a bare control stream", std::string(control.begin(), control.end())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ScratchFolder folder;
        SettingsFile file(folder / L"Tavrino.settings");
        WriteBytes(file.Path(), c.Bytes);
        const auto read = file.Read();
        ASSERT_EQ(read.Result, SettingsFile::Outcome::KeptAside);
        EXPECT_EQ(read.KeptAsideAs, folder / L"Tavrino.settings.unreadable");
        EXPECT_NE(read.Message.find(read.KeptAsideAs), std::wstring::npos);
        // The user's bytes are all still there, under the other name.
        EXPECT_EQ(ReadBytes(read.KeptAsideAs), c.Bytes);
        // The bad file was moved and not copied, which frees its name for the next save.
        EXPECT_FALSE(Exists(file.Path()));
        std::wstring error;
        EXPECT_TRUE(file.Write(Sample(), error));
        // Checked again after the save, which must not touch the file kept aside.
        EXPECT_EQ(ReadBytes(read.KeptAsideAs), c.Bytes);
    }
}

// The empty file a host makes to know its settings file by reads as new settings.
TEST(SettingsFile, AnEmptyFileIsNewSettings) {
    ScratchFolder folder;
    SettingsFile file(folder / L"Tavrino.settings");
    WriteBytes(file.Path(), "");
    const auto read = file.Read();
    // Missing and not KeptAside: an empty file holds nothing worth keeping, so the user gets no
    // message either.
    EXPECT_EQ(read.Result, SettingsFile::Outcome::Missing);
    EXPECT_TRUE(read.Message.empty());
    std::wstring error;
    ASSERT_TRUE(file.Write(Sample(), error));
    EXPECT_EQ(ReadBytes(file.Path()), Encoded(Sample()));
}

TEST(SettingsFile, EarlierKeptFilesAreNeverWrittenOver) {
    ScratchFolder folder;
    const std::wstring path = folder / L"Tavrino.settings";
    // Number 1 gives the plain ending .unreadable and number 2 gives .unreadable-2. With both
    // taken, Read has to go on to 3.
    WriteBytes(SettingsFile::KeptAsideName(path, 1), "first");
    WriteBytes(SettingsFile::KeptAsideName(path, 2), "second");
    WriteBytes(path, "third");
    SettingsFile file(path);
    const auto read = file.Read();
    ASSERT_EQ(read.Result, SettingsFile::Outcome::KeptAside);
    EXPECT_EQ(read.KeptAsideAs, path + L".unreadable-3");
    EXPECT_EQ(ReadBytes(path + L".unreadable"), "first");
    EXPECT_EQ(ReadBytes(path + L".unreadable-2"), "second");
    EXPECT_EQ(ReadBytes(path + L".unreadable-3"), "third");
}

TEST(SettingsFile, APlaceThatCannotBeWrittenGivesAMessageAndLosesNothing) {
    ScratchFolder folder;
    // Where the folder should be stands a file: nothing can be made below it.
    WriteBytes(folder / L"blocked", "not a folder");
    SettingsFile blocked(folder / L"blocked\\Tavrino.settings");
    EXPECT_EQ(blocked.Read().Result, SettingsFile::Outcome::Missing);
    std::wstring error;
    EXPECT_FALSE(blocked.Write(Sample(), error));
    // The message must name the file that could not be saved.
    EXPECT_NE(error.find(blocked.Path()), std::wstring::npos);
    EXPECT_EQ(ReadBytes(folder / L"blocked"), "not a folder");

    // A name that cannot be opened as a file (here a folder) is neither read
    // nor kept aside nor written over.
    CreateDirectoryW((folder / L"Tavrino.settings").c_str(), nullptr);
    // A file inside the folder shows at the end whether anything was moved or replaced.
    WriteBytes(folder / L"Tavrino.settings\\inside", "mine");
    SettingsFile unreadable(folder / L"Tavrino.settings");
    const auto read = unreadable.Read();
    EXPECT_EQ(read.Result, SettingsFile::Outcome::Unreadable);
    EXPECT_FALSE(read.Message.empty());
    // After an Unreadable result the same object must refuse to save, since what stands under that
    // name was never read and may matter to the user.
    EXPECT_FALSE(unreadable.Write(Sample(), error));
    EXPECT_NE(error.find(L"not written over"), std::wstring::npos);
    EXPECT_EQ(ReadBytes(folder / L"Tavrino.settings\\inside"), "mine");
}

}  // namespace
