#include <gtest/gtest.h>

#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator2.h"
#include "Runtime/Text/TextUtil.h"
#include "Tests/Runtime/Text/TextTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"

TEST(TextUtil, MeasuresWithTheCurrentTextFont)
{
    TextObjects objects;
    Font* font = MakeBoxFont(objects);
    SetTextFont(font);
    EXPECT_EQ(font, GetTextFont());
    EXPECT_EQ(Vector2f(20, 16), CalcTextSize(UTF16String("AB")));
    EXPECT_EQ(32.0F, CalcTextHeight(UTF16String("AAAA AAAA AAAA"), 100.0F));
    // Tabs stop every 16 pixels.
    EXPECT_EQ(Vector2f(42, 16), CalcTextSize(UTF16String("A\t\tB")));
    // The cursor before the third word: wrapped to the second line with the rectangle's width.
    const Rectf rect(5, 7, 100, 50);
    EXPECT_EQ(Vector2f(5, 23), GetCursorPosition(rect, UTF16String("AAAA AAAA AAAA"), kUpperLeft, true, 10));
    EXPECT_EQ(Vector2f(93, 7), GetCursorPosition(rect, UTF16String("AAAA AAAA AAAA"), kUpperLeft, false, 10));
    // Centred in the rectangle, by the anchor.
    EXPECT_EQ(Vector2f(45, 24), GetCursorPosition(rect, UTF16String("AB"), kMiddleCenter, false, 0));
    SetTextFont(nullptr);
}

TEST(TextUtil, MissingDefaultFontIsReportedOnEveryCall)
{
    SetTextFont(nullptr);
    LogCapture log;
    EXPECT_EQ(nullptr, GetTextFont());
    EXPECT_EQ(nullptr, GetTextFont());
    EXPECT_EQ(2, log.Count("Couldn't load default font or font material!"));
    EXPECT_EQ((std::vector<LogType>{LogType_Log, LogType_Log}), log.Types());
    EXPECT_EQ(nullptr, GetDrawTextMaterial());
    TextMeshGenerator2::Flush();
}
