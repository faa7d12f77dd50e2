// "standard" in a list of objects: the standard managers, each at its place in the player's table.

#include <fstream>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/PersistentManager/SerializedFile.h"
#include "Tests/Runtime/PersistentManager/PersistentTestSupport.h"
#include "Tests/Support/ChildProcess/ChildProcess.h"

using namespace PersistentTest;

namespace
{
    const char* const kSpelledOut = "129@1,13@2,78@3,11@4,94@5,116@6,30@7,5@8,55@11,141@12,47@13";

    std::vector<char> FileBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
}

TEST(StandardManagers, StandardMakesEachManagerAtItsPlaceAndAnEmptyListStaysEmpty)
{
    TempFolder folder;
    const ChildResult written = RunChildProgram({ .arguments = { NERIN_WRITER_TOOL, folder.Path("Data"), "mainData=standard", "level0=" } });
    ASSERT_EQ(0, written.exitStatus) << written.Describe() << "\n" << written.output;
    SerializedFile mainData;
    ASSERT_TRUE(mainData.InitializeRead(folder.Path("Data/mainData"), ResourceImageGroup(), 7168, 2, kNoTransferInstructionFlags));
    // Class and local ID as the player's manager table places them (local ID = place + 1).
    const std::pair<int, int> kExpected[] = {{129, 1}, {13, 2}, {78, 3}, {11, 4}, {94, 5}, {116, 6},
                                            {30, 7}, {5, 8}, {55, 11}, {141, 12}, {47, 13}};
    EXPECT_EQ(std::size(kExpected), mainData.GetObjectCount());
    for (const auto& [classID, localID] : kExpected)
        EXPECT_EQ(classID, mainData.GetClassID(localID)) << "local ID " << localID;

    // No list is no objects, in "mainData" as in any file.
    const ChildResult empty = RunChildProgram({ .arguments = { NERIN_WRITER_TOOL, folder.Path("Empty"), "mainData=", "level0=" } });
    ASSERT_EQ(0, empty.exitStatus) << empty.Describe() << "\n" << empty.output;
    for (const char* file : {"Empty/mainData", "Data/level0"})
    {
        SerializedFile read;
        ASSERT_TRUE(read.InitializeRead(folder.Path(file), ResourceImageGroup(), 7168, 2, kNoTransferInstructionFlags)) << file;
        EXPECT_EQ(0u, read.GetObjectCount()) << file;
    }
}

TEST(StandardManagers, StandardWritesTheBytesOfTheListSpelledOutAmongOtherEntries)
{
    TempFolder folder;
    const struct
    {
        const char* file;
        std::string given;
        std::string spelledOut;
    } kCases[] = {
        {"mainData", "standard", kSpelledOut},
        {"mainData", "standard,147@14,149@15", std::string(kSpelledOut) + ",147@14,149@15"},
        {"level0", "78@20,standard", std::string("78@20,") + kSpelledOut},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.given);
        const ChildResult given = RunChildProgram({ .arguments = { NERIN_WRITER_TOOL, folder.Path("Given"), c.file + ("=" + c.given) } });
        const ChildResult spelledOut =
            RunChildProgram({ .arguments = { NERIN_WRITER_TOOL, folder.Path("SpelledOut"), c.file + ("=" + c.spelledOut) } });
        ASSERT_EQ(0, spelledOut.exitStatus) << spelledOut.Describe() << "\n" << spelledOut.output;
        ASSERT_EQ(0, given.exitStatus) << given.Describe() << "\n" << given.output;
        EXPECT_EQ(FileBytes(folder.Path(std::string("SpelledOut/") + c.file)), FileBytes(folder.Path(std::string("Given/") + c.file)));
    }
}
