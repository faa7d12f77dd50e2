// The sample game's crate lid in batch mode: a script beside the level logs the lid's rotation after each
// frame's animation at frame times it sets, and every logged angle is the one the level's own rotation keys
// give at that time.

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Tests/EndToEnd/PlayerRun.h"


namespace
{
    struct RotationKey
    {
        float time;
        float x, y, z;
    };

    // The "rotationkey" lines of one game object's block in a scene description.
    std::vector<RotationKey> ReadRotationKeys(const std::string& description, const std::string& objectName)
    {
        std::vector<RotationKey> keys;
        std::istringstream lines(description);
        bool inside = false;
        for (std::string line; std::getline(lines, line);)
        {
            if (line.empty() || line[0] == '#')
                continue;
            if (line[0] != ' ')
            {
                inside = line == "gameobject " + objectName;
                continue;
            }
            std::istringstream words(line);
            std::string keyword;
            RotationKey key {};
            if (inside && (words >> keyword) && keyword == "rotationkey" && (words >> key.time >> key.x >> key.y >> key.z))
                keys.push_back(key);
        }
        return keys;
    }

    // The clip's rotation about x at a time, in degrees: its quaternion curve runs in straight segments
    // between the keys' quaternions (clamped before the first and after the last), normalized.
    double ExpectedAngle(const std::vector<RotationKey>& keys, double time)
    {
        const double pi = std::acos(-1.0);
        auto quaternion = [&](const RotationKey& key) {
            const double half = key.x * pi / 360.0;
            return std::make_pair(std::sin(half), std::cos(half));
        };
        if (time <= keys.front().time)
            return keys.front().x;
        if (time >= keys.back().time)
            return keys.back().x;
        size_t segment = 0;
        while (time > keys[segment + 1].time)
            ++segment;
        const double u = (time - keys[segment].time) / (keys[segment + 1].time - keys[segment].time);
        const auto a = quaternion(keys[segment]);
        const auto b = quaternion(keys[segment + 1]);
        const double x = a.first + (b.first - a.first) * u;
        const double w = a.second + (b.second - a.second) * u;
        return 2.0 * std::atan2(x, w) * 180.0 / pi;
    }
}

TEST(SampleGameLid, TheLoggedRotationsFollowTheLevelsKeysAtTheFrameTimes)
{
    const std::vector<RotationKey> keys = ReadRotationKeys(ReadTextFile(NERIN_SAMPLE_LEVEL), "Crate Lid");
    ASSERT_GE(keys.size(), 2u);
    for (const RotationKey& key : keys)
        ASSERT_TRUE(key.y == 0 && key.z == 0) << "the check expects turns about x only";

    PlayerSandbox sandbox;
    ASSERT_TRUE(WriteSampleGameWith(sandbox, "gameobject Lid Clock\n  script EndToEndScripts.dll LidTimes\n"));

    const std::string logFile = sandbox.Root() + "/run.log";
    ChildResult run = sandbox.RunPlayer({ "-batchmode", "-logfile", logFile });
    const std::string log = ReadTextFile(logFile);
    EXPECT_FALSE(run.timedOut);
    ASSERT_EQ(0, run.exitStatus) << run.output << log;

    const std::regex sample("LidTimes: at ([0-9.]+) s the lid is turned (-?[0-9.]+) degrees");
    std::vector<std::pair<double, double>> samples;
    for (std::sregex_iterator it(log.begin(), log.end(), sample), end; it != end; ++it)
        samples.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
    // The sample game plays three frames, one every 0.01 s.
    ASSERT_EQ(samples.size(), 3u) << log;
    bool inside = false, past = false;
    for (size_t i = 0; i < samples.size(); ++i)
    {
        const auto& [time, angle] = samples[i];
        if (i > 0)
        {
            EXPECT_NEAR(time - samples[i - 1].first, 0.01, 1e-4) << log;
        }
        EXPECT_NEAR(angle, ExpectedAngle(keys, time), 0.01) << "at " << time << " s\n" << log;
        inside = inside || (time > keys.front().time && time < keys.back().time);
        past = past || time >= keys.back().time;
    }
    EXPECT_TRUE(inside) << "no frame fell between the first and the last key\n" << log;
    EXPECT_TRUE(past) << "no frame reached the end of the clip\n" << log;

    // The clip's event at its end told the lid's watcher once, before the first frame at or past the end
    // was logged.
    const size_t opened = log.find("LidWatcher: the crate lid is open\n");
    ASSERT_NE(opened, std::string::npos) << log;
    EXPECT_EQ(log.find("LidWatcher: the crate lid is open\n", opened + 1), std::string::npos) << log;
    for (std::sregex_iterator it(log.begin(), log.end(), sample), end; it != end; ++it)
        if (std::stod((*it)[1]) >= keys.back().time)
        {
            EXPECT_LT(opened, size_t(it->position())) << log;
            break;
        }

    // The mannequin's script built a generic avatar over its three transforms as the level started.
    const std::string avatarLine = "AvatarWatcher: the mannequin's avatar is valid: True, human: False\n";
    const size_t built = log.find(avatarLine);
    EXPECT_NE(built, std::string::npos) << log;
    EXPECT_EQ(log.find(avatarLine, built + 1), std::string::npos) << log;
}
