// The player program's lazily bound functions: a stub forwards every kind of argument (integer and
// vector registers, variadic calls with their vector-register count) and the result, a library is
// opened only by the first call of one of its functions, and SDL_WasInit answers without opening SDL.
// This program links neither SDL, GTK, the video codec, libcurl, libcrypto nor libopenmpt, as the player does
// not.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include <curl/curl.h>
#include <libopenmpt/libopenmpt.h>
#include <openssl/sha.h>
#include <theora/theora.h>

#include "PlatformDependent/LinuxPlayer/Main/LazyLibraries.h"

extern "C"
{
    __attribute__((visibility("hidden"))) NerinLazyLibrary NerinLazyTestMath = {"libm.so.6", nullptr};
    // The player's stubs, declared as the libraries' headers do.
    uint32_t SDL_WasInit(uint32_t flags);
    uint64_t SDL_GetPerformanceFrequency();
    int gtk_true();
    void* gtk_list_store_new(int columns, ...);
    void g_object_set_data(void* object, const char* key, void* data);
    void* g_object_get_data(void* object, const char* key);
    void g_object_unref(void* object);
    // Test-only stubs: GLib's formatting (variadic, with vector arguments) and its release.
    char* g_strdup_printf(const char* format, ...);
    void g_free(void* memory);
}

// Vector arguments and results, and mixed ones.
NERIN_LAZY_FUNCTION(NerinLazyTestMath, fma)
NERIN_LAZY_FUNCTION(NerinLazyTestMath, ldexp)
NERIN_LAZY_FUNCTION(NerinLazyLibraryGTK, g_strdup_printf)
NERIN_LAZY_FUNCTION(NerinLazyLibraryGTK, g_free)

namespace
{
bool IsLoaded(const char* fileName)
{
    void* handle = dlopen(fileName, RTLD_LAZY | RTLD_NOLOAD);
    if (handle != nullptr)
        dlclose(handle);
    return handle != nullptr;
}
} // namespace

TEST(LazyLibraries, StubsForwardVectorAndIntegerArgumentsAndResults)
{
    // Volatile operands keep the compiler from folding the calls.
    volatile double a = 1.5, b = -2.25, c = 0.125, v = 0.75;
    volatile int e = 5;
    const struct
    {
        double got;
        double expected;
    } cases[] = {
        {std::fma(a, b, c), 1.5 * -2.25 + 0.125},  // first call: through the resolver
        {std::fma(b, a, c), -2.25 * 1.5 + 0.125},  // later calls: the slot
        {std::ldexp(v, e), 24.0},
        {std::ldexp(v, -e), 0.75 / 32.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected);
}

TEST(LazyLibraries, GTKIsOpenedByItsFirstCallAndVariadicCallsKeepTheirArguments)
{
    ASSERT_FALSE(IsLoaded("libgtk-3.so.0")) << "nothing of GTK has been called yet";
    // gtk_list_store_new is variadic: the column count, then one type per column.
    const int kStringType = 16 << 2;
    const int kIntType = 6 << 2;
    void* store = gtk_list_store_new(2, kStringType, kIntType);
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(IsLoaded("libgtk-3.so.0"));
    static int s_Value = 7;
    g_object_set_data(store, "nerin", &s_Value);
    EXPECT_EQ(g_object_get_data(store, "nerin"), &s_Value);
    EXPECT_EQ(g_object_get_data(store, "other"), nullptr);
    EXPECT_EQ(gtk_true(), 1);
    g_object_unref(store);

    // The first call of a variadic function with vector arguments goes through the resolver, which
    // must keep the vector registers and their count.
    volatile double half = 2.5, quarter = 0.75;
    char* text = g_strdup_printf("%d %.3f %s %.2f", 7, half, "x", quarter);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), "7 2.500 x 0.75");
    g_free(text);
}

TEST(LazyLibraries, SDLIsOpenedByItsFirstCallAndNotByWasInit)
{
    EXPECT_EQ(SDL_WasInit(0xFFFFFFFFu), 0u);
    EXPECT_FALSE(IsLoaded("libSDL2-2.0.so.0")) << "asking whether anything was started opens nothing";
    EXPECT_GT(SDL_GetPerformanceFrequency(), 0u);
    EXPECT_TRUE(IsLoaded("libSDL2-2.0.so.0"));
    EXPECT_EQ(SDL_WasInit(0xFFFFFFFFu), 0u) << "opened, but nothing started";
}

TEST(LazyLibraries, TheVideoCodecIsOpenedByItsFirstCall)
{
    ASSERT_FALSE(IsLoaded("libtheoradec.so.1")) << "nothing of the codec has been called yet";
    theora_comment comment;
    std::memset(&comment, 0x5A, sizeof(comment));
    theora_comment_init(&comment);
    EXPECT_TRUE(IsLoaded("libtheoradec.so.1"));
    EXPECT_EQ(comment.comments, 0);
    char tag[] = "TITLE";
    EXPECT_EQ(theora_comment_query(&comment, tag, 0), nullptr);
    theora_comment_clear(&comment);
}

TEST(LazyLibraries, TheTransferLibraryIsOpenedByItsFirstCallAndTakesVariadicOptions)
{
    ASSERT_FALSE(IsLoaded("libcurl.so.4")) << "nothing of the transfer library has been called yet";
    EXPECT_STREQ(curl_easy_strerror(CURLE_OK), "No error");
    EXPECT_TRUE(IsLoaded("libcurl.so.4"));
    // curl_easy_setopt is variadic: an unknown option is refused, a known one taken.
    CURL* handle = curl_easy_init();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(curl_easy_setopt(handle, CURLOPT_URL, "http://127.0.0.1:1/"), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(handle, static_cast<CURLoption>(999999), 1L), CURLE_UNKNOWN_OPTION);
    curl_slist* headers = curl_slist_append(nullptr, "X-Nerin: 1");
    ASSERT_NE(headers, nullptr);
    EXPECT_STREQ(headers->data, "X-Nerin: 1");
    curl_slist_free_all(headers);
    curl_easy_cleanup(handle);
}

TEST(LazyLibraries, TheCryptoLibraryAndTheModuleDecoderAreOpenedByTheirFirstCalls)
{
    ASSERT_FALSE(IsLoaded("libcrypto.so.3")) << "nothing of the crypto library has been called yet";
    // The published SHA-256 of "abc".
    const unsigned char kExpected[SHA256_DIGEST_LENGTH] = {0xba, 0x78, 0x16, 0xbf, 0x8f, 0x01, 0xcf, 0xea, 0x41, 0x41, 0x40,
                                                           0xde, 0x5d, 0xae, 0x22, 0x23, 0xb0, 0x03, 0x61, 0xa3, 0x96, 0x17,
                                                           0x7a, 0x9c, 0xb4, 0x10, 0xff, 0x61, 0xf2, 0x00, 0x15, 0xad};
    unsigned char digest[SHA256_DIGEST_LENGTH] = {};
    EXPECT_EQ(SHA256(reinterpret_cast<const unsigned char*>("abc"), 3, digest), digest);
    EXPECT_TRUE(IsLoaded("libcrypto.so.3"));
    EXPECT_EQ(std::memcmp(digest, kExpected, sizeof(digest)), 0);

    ASSERT_FALSE(IsLoaded("libopenmpt.so.0")) << "nothing of the module decoder has been called yet";
    // Bytes that are no module: refused, with the silent log function (itself a stub) as the logger.
    const char notAModule[64] = "not a tracker module";
    int error = 0;
    openmpt_module* module = openmpt_module_create_from_memory2(notAModule, sizeof(notAModule), openmpt_log_func_silent, nullptr,
                                                                nullptr, nullptr, &error, nullptr, nullptr);
    EXPECT_EQ(module, nullptr);
    EXPECT_TRUE(IsLoaded("libopenmpt.so.0"));
}
