// Linked into every test program: before anything else runs, HOME and the XDG base folders point into a
// fresh temporary folder, so that nothing a test does (the player log, preferences, caches) reaches the
// user's own folders, however the program is started. The session bus is one that is not there, so that
// the window system's start neither talks to the user's session nor, without one, forks to launch a bus:
// in a sanitizer build that fork's child can deadlock on an allocator lock another thread held. At exit
// the folder is removed; a player log that took over the standard streams is first copied to the
// original standard output, so that the test program's own report is not lost with it.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace
{
class TestUserFolders
{
public:
    TestUserFolders()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/nerin-test-home-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            return;
        m_Root = pattern;
        setenv("HOME", m_Root.c_str(), 1);
        const char* const folders[][2] = { { "XDG_STATE_HOME", "/.local/state" }, { "XDG_CONFIG_HOME", "/.config" },
                                           { "XDG_CACHE_HOME", "/.cache" }, { "XDG_DATA_HOME", "/.local/share" } };
        for (const auto& folder : folders)
            setenv(folder[0], (m_Root + folder[1]).c_str(), 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + m_Root + "/no-session-bus").c_str(), 1);
        m_OriginalStdout = dup(STDOUT_FILENO);
    }

    ~TestUserFolders()
    {
        if (m_Root.empty())
            return;
        std::fflush(stdout);
        std::fflush(stderr);
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_Root, error))
        {
            if (m_OriginalStdout < 0 || entry.path().filename() != "Player.log")
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (!text.empty() && write(m_OriginalStdout, text.data(), text.size()) < 0)
                break;
        }
        std::filesystem::remove_all(m_Root, error);
    }

private:
    std::string m_Root;
    int m_OriginalStdout = -1;
};

// Constructed before the other static objects of the program.
__attribute__((init_priority(101))) TestUserFolders s_TestUserFolders;
}
