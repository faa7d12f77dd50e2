#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "PlatformDependent/CommonWebPlugin/NerinWebStream.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/Export/WWWCurl.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Caching/Cache.h"
#include "Runtime/Caching/CachingManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/PlatformDependent/CommonWebPlugin/WebStreamTestSupport.h"
#include "Tests/Runtime/Export/DownloadTestSupport.h"
#include "Tests/Support/ChildProcess/ChildProcess.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/Engine/StepClock.h"

using downloadtest::DownloadHandle;
using downloadtest::LoopbackServer;

namespace
{
    WWW* Get(const std::string& url, const WWWHeaders& headers = {})
    {
        return WWW::Create(url.c_str(), nullptr, -1, headers, true, false, 0, 0);
    }

    std::string Text(WWW& download)
    {
        return std::string(reinterpret_cast<const char*>(download.GetData()), download.GetSize());
    }

    std::string ErrorOf(WWW& download)
    {
        const char* error = download.GetError();
        return error != nullptr ? error : "";
    }

    class WWWTest : public ::testing::Test
    {
    protected:
        downloadtest::NoProxyEnvironment noProxy;
    };
}

// Bodies arrive whole whatever their size; an error status's text (with the carriage return of its status
// line) is the error, and only the final response's status counts: a redirect to a 404 and a 500 after an
// interim "100 Continue" fail, a redirect to a good page does not, and a redirect loop ends. A connection
// cut before the declared length ends with libcurl's message, also when the declared length is absurd,
// and libcurl refuses endless headers.
TEST_F(WWWTest, GetsBodiesAndJudgesTheFinalStatus)
{
    LoopbackServer server;
    ASSERT_TRUE(server.IsRunning());
    struct Case
    {
        const char* path;
        std::string body;
        const char* error;
    };
    const Case cases[] = {
        { "/bytes/0", "", nullptr },
        { "/bytes/1", downloadtest::Pattern(1), nullptr },
        { "/bytes/1048576", downloadtest::Pattern(1048576), nullptr },
        { "/status/404", "status 404", "404 Not Found\r" },
        { "/status/399", "status 399", nullptr },
        { "/redirect/bytes/1", downloadtest::Pattern(1), nullptr },
        { "/redirect/redirect/bytes/1", downloadtest::Pattern(1), nullptr },
        { "/redirect/status/404", "status 404", "404 Not Found\r" },
        { "/loop", "", "Maximum (30) redirects followed" },
        { "/rawstatus/404_Gone_Missing", "ok", "404 Gone Missing\r" },
        { "/rawstatus/4040000000000000000000_Huge", "", "Unsupported response code in HTTP response" },
        { "/rawstatus/200_OK", "ok", nullptr },
        { "/manyheaders/100", "ok", nullptr },
        { "/manyheaders/100000", "", "Too large response headers: 307275 > 307200" },
        { "/continue/500", "", "500 Internal Server Error\r" },
        { "/continue/200", "", nullptr },
        { "/cut/1000/500", downloadtest::Pattern(500), "transfer closed with 500 bytes remaining to read" },
        { "/cut/999999999999999/10", downloadtest::Pattern(10), "transfer closed with 999999999999989 bytes remaining to read" },
    };
    for (const Case& c : cases)
    {
        DownloadHandle download(Get(server.URL(c.path)));
        ASSERT_TRUE(downloadtest::WaitUntilDone(*download)) << c.path;
        EXPECT_EQ(Text(*download), c.body) << c.path;
        EXPECT_EQ(ErrorOf(*download), c.error != nullptr ? c.error : "") << c.path;
        EXPECT_EQ(download->GetProgress(), 1.0F) << c.path;
        EXPECT_EQ(download->GetETA(), 0.0F) << c.path;
        EXPECT_EQ(download->GetNerinWebStream(), nullptr) << c.path;
    }
}

// A declared length reserves at most 64 MiB ahead of what arrived, so a lying server cannot make the
// download take its word for the memory.
TEST_F(WWWTest, DeclaredLengthReservesBoundedMemory)
{
    LoopbackServer server;
    ASSERT_TRUE(server.IsRunning());
    DownloadHandle download(Get(server.URL("/cut/9000000000000000000/3")));
    ASSERT_TRUE(downloadtest::WaitUntilDone(*download));
    EXPECT_EQ(Text(*download), downloadtest::Pattern(3));
    EXPECT_NE(ErrorOf(*download), "");
    EXPECT_EQ(download->GetEstimatedDownloadSize(), 9000000000000000000ull);
}

TEST(WWWContentLength, ParsesSixtyFourBitLengths)
{
    struct Case
    {
        const char* line;
        bool parsed;
        uint64_t length;
    };
    const Case cases[] = {
        { "Content-Length: 0\r\n", true, 0 },
        { "Content-Length:12\r\n", true, 12 },
        { "Content-Length: 5000000000\r\n", true, 5000000000ull },
        { "Content-Length: 9223372036854775807\r\n", true, 9223372036854775807ull },
        { "Content-Length: 9223372036854775808\r\n", false, 0 },
        { "Content-Length: 99999999999999999999999\r\n", false, 0 },
        { "Content-Length: -5\r\n", false, 0 },
        { "content-length: 5\r\n", false, 0 },
        { "Content-Length:\r\n", false, 0 },
    };
    for (const Case& c : cases)
    {
        uint64_t length = 0;
        EXPECT_EQ(ParseContentLengthHeader(c.line, std::strlen(c.line), length), c.parsed) << c.line;
        if (c.parsed)
        {
            EXPECT_EQ(length, c.length) << c.line;
        }
    }
}

TEST(WWWTransferCoding, InflatingCodingsAreThoseBesidesChunkedAndIdentity)
{
    const struct
    {
        const char* line;
        bool inflating;
    } cases[] = {
        { "Transfer-Encoding: gzip", true },
        { "transfer-encoding:GZIP, chunked", true },
        { "Transfer-Encoding: chunked", false },
        { "Transfer-Encoding: identity ,  chunked ", false },
        { "Transfer-Encoding: chunked;ext=1, deflate", true },
        { "Transfer-Encoding: br", true },
        { "Transfer-Encoding:", false },
        { "Content-Encoding: gzip", false },
        { "X-Transfer-Encoding: gzip", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.inflating, IsInflatingTransferCoding(c.line, std::strlen(c.line))) << c.line;
}

// A body whose transfer coding libcurl inflates takes its memory from the budget the bundle streams
// share: past the budget the transfer stops, with an error naming the URL, before it holds more than the
// budget; within it the body arrives inflated, and the budget is given back with the download. A body of
// a content coding arrives as sent.
TEST_F(WWWTest, ATransferCodingInflatesWithinTheSharedDecompressionBudget)
{
    LoopbackServer server;
    ASSERT_TRUE(server.IsRunning());
    struct Limit
    {
        Limit() { SetMaximumDecompressedMemory(16 << 20); }
        ~Limit() { SetMaximumDecompressedMemory(0); }
    } limit;
    const struct
    {
        const char* path;
        bool refused;
    } cases[] = {
        { "/inflate/te/1048576", false },
        { "/inflate/tec/1048576", false },
        { "/inflate/te/268435456", true },
        { "/inflate/tec/268435456", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        LogCapture log;
        {
            DownloadHandle download(Get(server.URL(c.path)));
            ASSERT_TRUE(downloadtest::WaitUntilDone(*download));
            if (c.refused)
            {
                const std::string expected = "Not enough memory to inflate the download from '" + server.URL(c.path) + "'";
                EXPECT_EQ(0u, ErrorOf(*download).rfind(expected, 0)) << ErrorOf(*download);
                EXPECT_EQ(1, log.Count(expected));
                EXPECT_LE(download->GetPartialSize(), size_t(16) << 20);
            }
            else
            {
                EXPECT_EQ("", ErrorOf(*download));
                EXPECT_EQ(std::string(1048576, '\0'), Text(*download));
            }
            EXPECT_LE(GetDecompressedMemoryInUse(), uint64_t(16) << 20);
        }
        EXPECT_EQ(0u, GetDecompressedMemoryInUse());
    }
    // A content coding is not asked for: the compressed bytes arrive as they were sent.
    DownloadHandle download(Get(server.URL("/inflate/ce/268435456")));
    ASSERT_TRUE(downloadtest::WaitUntilDone(*download));
    EXPECT_EQ("", ErrorOf(*download));
    ASSERT_GT(download->GetSize(), 2u);
    EXPECT_LT(download->GetSize(), size_t(1) << 20);
    EXPECT_EQ(0x1F, download->GetData()[0]);
    EXPECT_EQ(0x8B, download->GetData()[1]);
}

TEST(WWWProxy, MasksTheProxyPassword)
{
    const char* const cases[][2] = {
        { "http://user:secret@proxy.example:3128", "http://user:***@proxy.example:3128" },
        { "user:secret@proxy.example:3128", "user:***@proxy.example:3128" },
        { "http://user:p@ss@proxy.example/x@y", "http://user:***@proxy.example/x@y" },
        { "http://user@proxy.example:3128", "http://user@proxy.example:3128" },
        { "http://proxy.example:3128", "http://proxy.example:3128" },
        { "proxy.example:3128", "proxy.example:3128" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MaskProxyCredentials(c[0]), c[1]) << c[0];
}

// Extra headers go out in name order; one holding a line break is not sent, so it cannot smuggle a
// header of its own.
TEST_F(WWWTest, SendsHeadersInNameOrderWithoutInjectedLines)
{
    LoopbackServer server;
    ASSERT_TRUE(server.IsRunning());
    const WWWHeaders headers = { { "Zeta", "1" }, { "Alpha", "2" }, { "Mid", "3" }, { "Bad", "x\r\nInjected: 1" } };
    DownloadHandle download(Get(server.URL("/headers"), headers));
    ASSERT_TRUE(downloadtest::WaitUntilDone(*download));
    const std::string received = Text(*download);
    const size_t alpha = received.find("Alpha: 2\n"), mid = received.find("Mid: 3\n"), zeta = received.find("Zeta: 1\n");
    ASSERT_NE(alpha, std::string::npos) << received;
    ASSERT_NE(mid, std::string::npos) << received;
    ASSERT_NE(zeta, std::string::npos) << received;
    EXPECT_LT(alpha, mid);
    EXPECT_LT(mid, zeta);
    EXPECT_EQ(received.find("Injected"), std::string::npos) << received;
    EXPECT_EQ(received.find("Bad"), std::string::npos) << received;
    EXPECT_NE(received.find("User-Agent: NerinPlayer/4.2.0f4\n"), std::string::npos) << received;
}

TEST_F(WWWTest, PostsItsBodyWithItsLength)
{
    LoopbackServer server;
    ASSERT_TRUE(server.IsRunning());
    const std::string body("a\0b\xff" "cde", 7);
    DownloadHandle download(WWW::Create(server.URL("/echo").c_str(), body.data(), int64_t(body.size()), {}, true, false, 0, 0));
    ASSERT_TRUE(downloadtest::WaitUntilDone(*download));
    EXPECT_EQ(ErrorOf(*download), "");
    EXPECT_EQ(Text(*download), "length 7\n" + body);
    EXPECT_EQ(download->GetUploadProgress(), 1.0F);
}

TEST_F(WWWTest, RefusesPostsWithoutABody)
{
    struct Case
    {
        const char* postData;
        int64_t postLength;
        const char* error;
    };
    const Case cases[] = {
        { nullptr, 5, "Internal error when creating request. Post data is NULL but length is larger than 0" },
        { "abc", 0, "Error when creating request. POST request with a zero-sized post buffer is not supported." },
    };
    for (const Case& c : cases)
    {
        // No server: a refused request never connects.
        DownloadHandle download(WWW::Create("http://127.0.0.1:9/", c.postData, c.postLength, {}, true, false, 0, 0));
        EXPECT_TRUE(download->IsDone());
        EXPECT_EQ(ErrorOf(*download), c.error);
        EXPECT_EQ(download->GetProgress(), 1.0F);
        EXPECT_EQ(static_cast<WWWCurl&>(*download).GetResult(), -1);
    }
}

// One response with a status line and one header: each line as received, then "\r\n".
TEST_F(WWWTest, KeepsResponseHeadersLineByLine)
{
    LoopbackServer server;
    ASSERT_TRUE(server.IsRunning());
    DownloadHandle download(Get(server.URL("/status/200")));
    ASSERT_TRUE(downloadtest::WaitUntilDone(*download));
    EXPECT_EQ(download->GetResponseHeaders(), "HTTP/1.1 200 OK\r\n\r\nContent-Length: 10\r\n\r\n\r\n\r\n");

    DownloadHandle redirected(Get(server.URL("/redirect/status/200")));
    ASSERT_TRUE(downloadtest::WaitUntilDone(*redirected));
    const std::string headers = redirected->GetResponseHeaders();
    EXPECT_EQ(headers.find("HTTP/1.1 302 Found\r\n\r\n"), 0u) << headers;
    EXPECT_NE(headers.find("HTTP/1.1 200 OK\r\n\r\nContent-Length: 10\r\n\r\n\r\n\r\n"), std::string::npos) << headers;
}

// While bytes drip in, progress lies strictly between 0 and 1 and the ETA becomes finite; at the end
// both settle at 1 and 0.
TEST_F(WWWTest, ReportsProgressAndETAWhileArriving)
{
    LoopbackServer server;
    ASSERT_TRUE(server.IsRunning());
    DownloadHandle download(Get(server.URL("/drip/65536/10")));
    bool sawPartial = false, sawFiniteETA = false;
    while (!download->IsDone())
    {
        const float progress = download->GetProgress();
        const float eta = download->GetETA();
        sawPartial |= progress > 0.0F && progress < 1.0F;
        sawFiniteETA |= progress > 0.0F && progress < 1.0F && std::isfinite(eta) && eta > 0.0F;
        Thread::Sleep(0.005);
    }
    EXPECT_TRUE(sawPartial);
    EXPECT_TRUE(sawFiniteETA);
    EXPECT_EQ(download->GetProgress(), 1.0F);
    EXPECT_EQ(download->GetETA(), 0.0F);
    EXPECT_EQ(download->GetEstimatedDownloadSize(), 65536u);
    EXPECT_EQ(Text(*download), downloadtest::Pattern(65536));
}

TEST_F(WWWTest, CancelStopsARunningTransferAndMarksAFinishedOne)
{
    LoopbackServer server;
    ASSERT_TRUE(server.IsRunning());
    {
        DownloadHandle download(Get(server.URL("/drip/10000000/20")));
        while (download->GetPartialSize() == 0 && !download->IsDone())
            Thread::Sleep(0.005);
        download->Cancel();
        ASSERT_TRUE(downloadtest::WaitUntilDone(*download, 10.0));
        EXPECT_NE(ErrorOf(*download), "");
        EXPECT_LT(download->GetPartialSize(), 10000000u);
    }
    {
        DownloadHandle download(Get(server.URL("/bytes/10")));
        ASSERT_TRUE(downloadtest::WaitUntilDone(*download));
        EXPECT_EQ(ErrorOf(*download), "");
        download->Cancel();
        EXPECT_EQ(ErrorOf(*download), "WWW request was cancelled");
        EXPECT_EQ(ErrorOf(*download), "WWW request was cancelled");
    }
    {
        // Released while running: the transfer aborts and the thread is joined.
        WWW* download = Get(server.URL("/drip/10000000/20"));
        Thread::Sleep(0.05);
        download->Release();
    }
}

// A local file is read through its file:// URL, and may be read before it is done; a server cannot send a
// download to a local file by redirecting to one.
TEST_F(WWWTest, ReadsFileURLsButNoRedirectReachesOne)
{
    LoopbackServer server;
    ASSERT_TRUE(server.IsRunning());
    const std::string path = server.GetFolder() + "/local.txt";
    testutil::WriteFile(path, "local bytes");
    {
        DownloadHandle download(Get("FILE://" + path));
        EXPECT_TRUE(download->HasDownloadedOrMayBlock());
        EXPECT_EQ(Text(*download), "local bytes");
        EXPECT_EQ(ErrorOf(*download), "");
    }
    {
        DownloadHandle download(Get(server.URL("/goto/file://" + path)));
        ASSERT_TRUE(downloadtest::WaitUntilDone(*download));
        EXPECT_NE(ErrorOf(*download), "");
        EXPECT_EQ(Text(*download).find("local bytes"), std::string::npos);
    }
}

// A data reader is told why it cannot read yet.
TEST_F(WWWTest, SaysWhyDataCannotBeRead)
{
    LoopbackServer server;
    ASSERT_TRUE(server.IsRunning());
    LogCapture log;
    DownloadHandle running(Get(server.URL("/drip/100000/20")));
    EXPECT_FALSE(running->HasDownloadedOrMayBlock());
    EXPECT_TRUE(log.Contains("You are trying to load data from a www stream which has not completed the download yet."));
    running->Cancel();

    DownloadHandle failed(Get(server.URL("/status/404")));
    ASSERT_TRUE(downloadtest::WaitUntilDone(*failed));
    EXPECT_FALSE(failed->HasDownloadedOrMayBlock());
    EXPECT_TRUE(log.Contains("You are trying to load data from a www stream which had the following error when downloading.\n404 Not Found\r"));

    DownloadHandle good(Get(server.URL("/bytes/3")));
    ASSERT_TRUE(downloadtest::WaitUntilDone(*good));
    EXPECT_TRUE(good->HasDownloadedOrMayBlock());
}

// TLS peers are verified: a self-signed server fails until its certificate is trusted.
TEST_F(WWWTest, VerifiesTLSPeers)
{
    LoopbackServer server(LoopbackServer::kTLS);
    ASSERT_TRUE(server.IsRunning());
    {
        DownloadHandle download(Get(server.URL("/bytes/5")));
        ASSERT_TRUE(downloadtest::WaitUntilDone(*download));
        EXPECT_NE(ErrorOf(*download).find("certificate"), std::string::npos) << ErrorOf(*download);
        EXPECT_EQ(download->GetSize(), 0u);
    }
    setenv("SSL_CERT_FILE", server.GetCertificate().c_str(), 1);
    {
        DownloadHandle download(Get(server.URL("/bytes/5")));
        ASSERT_TRUE(downloadtest::WaitUntilDone(*download));
        EXPECT_EQ(ErrorOf(*download), "");
        EXPECT_EQ(Text(*download), downloadtest::Pattern(5));
    }
    {
        // Trusted, but the name does not match the certificate's.
        std::string url = server.URL("/bytes/5");
        url.replace(url.find("127.0.0.1"), 9, "localhost");
        DownloadHandle download(Get(url));
        ASSERT_TRUE(downloadtest::WaitUntilDone(*download));
        EXPECT_NE(ErrorOf(*download), "");
    }
}

// Both proxy routes reach the server through tinyproxy (its Via header shows it); the console line of
// "NERIN_PROXYSERVER" hides the password.
TEST_F(WWWTest, GoesThroughTheProxy)
{
    LoopbackServer server(LoopbackServer::kProxy);
    ASSERT_TRUE(server.IsRunning());
    ASSERT_NE(server.GetProxyPort(), 0);
    const std::string proxyAddress = "127.0.0.1:" + std::to_string(server.GetProxyPort());
    {
        const std::string setting = "http://user:secret@" + proxyAddress;
        setenv("NERIN_PROXYSERVER", setting.c_str(), 1);
        LogCapture log(LogCapture::kConsoleLines);
        DownloadHandle download(Get(server.URL("/headers")));
        ASSERT_TRUE(downloadtest::WaitUntilDone(*download));
        unsetenv("NERIN_PROXYSERVER");
        EXPECT_EQ(ErrorOf(*download), "");
        EXPECT_NE(Text(*download).find("nerintestproxy"), std::string::npos) << Text(*download);
        EXPECT_TRUE(log.Contains("Setting up proxyserver from NERIN_PROXYSERVER environment variable. Setting to: http://user:***@" + proxyAddress));
        EXPECT_FALSE(log.Contains("secret"));
    }
    {
        setenv("http_proxy", proxyAddress.c_str(), 1);
        DownloadHandle download(Get(server.URL("/headers")));
        ASSERT_TRUE(downloadtest::WaitUntilDone(*download));
        unsetenv("http_proxy");
        EXPECT_EQ(ErrorOf(*download), "");
        EXPECT_NE(Text(*download).find("nerintestproxy"), std::string::npos) << Text(*download);
    }
}

// A container's bytes feed a web stream as they arrive, and the download is done when the stream is.
TEST_F(WWWTest, FeedsAContainerToItsWebStream)
{
    LoopbackServer server;
    ASSERT_TRUE(server.IsRunning());
    const std::string container = webtest::ReadFixture("containers/mixed.nerinraw");
    testutil::WriteFile(server.GetFolder() + "/mixed.nerinraw", container);
    const webtest::ContainerFiles expected = webtest::LoadContainerFiles("mixed");

    DownloadHandle download(WWW::Create(server.URL("/file/mixed.nerinraw").c_str(), nullptr, -1, {}, true, false, 0,
                                        expected.crc));
    ASSERT_TRUE(downloadtest::WaitUntilDone(*download));
    download->BlockUntilDone();
    NerinWebStream* stream = download->GetNerinWebStream();
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->GetError(), "");
    EXPECT_TRUE(stream->IsFinished());
    EXPECT_TRUE(stream->IsReadyToPlay());
    EXPECT_FALSE(download->IsCached());
    EXPECT_EQ(ErrorOf(*download), "");
    EXPECT_EQ(Text(*download), container);
    {
        Mutex::AutoLock lock(NerinWebStream::GetGlobalMutex());
        FileStream* files = stream->GetFileStream();
        ASSERT_NE(files, nullptr);
        const std::vector<FileStream::Data> directory = files->GetDirectory();
        ASSERT_EQ(directory.size(), expected.files.size());
        for (size_t i = 0; i < expected.files.size(); ++i)
        {
            const FileStream::Data& data = directory[i];
            std::string bytes(size_t(data.end - data.offset), '\0');
            data.blocks->Read(data.offset, reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
            EXPECT_EQ(data.name, expected.files[i]);
            EXPECT_EQ(bytes, expected.contents[i]) << data.name;
        }
    }
}

// A container whose transfer fails half-way fails its web stream too, so the download still becomes done
// (a waiting coroutine is released) and reports the transfer's error.
TEST_F(WWWTest, FailsTheWebStreamOfACutContainer)
{
    LoopbackServer server;
    ASSERT_TRUE(server.IsRunning());
    const std::string container = webtest::ReadFixture("containers/mixed.nerinraw");
    testutil::WriteFile(server.GetFolder() + "/mixed.nerinraw", container);
    const std::string path = "/cutfile/mixed.nerinraw/" + std::to_string(container.size() / 2);

    // With an expected CRC the stream is finished only once it has decompressed everything, which a cut
    // transfer never delivers.
    const uint32_t crc = webtest::LoadContainerFiles("mixed").crc;
    DownloadHandle download(WWW::Create(server.URL(path).c_str(), nullptr, -1, {}, true, false, 0, crc));
    ASSERT_TRUE(downloadtest::WaitUntilDone(*download));
    EXPECT_TRUE(download->IsDownloadingDone());
    EXPECT_EQ(static_cast<WWWCurl&>(*download).GetResult(), 18) << "the transfer library's partial-file code";
    ASSERT_NE(download->GetNerinWebStream(), nullptr);
    EXPECT_TRUE(download->GetNerinWebStream()->HasError());
    EXPECT_NE(ErrorOf(*download).find("transfer closed with"), std::string::npos) << ErrorOf(*download);
    EXPECT_NE(download->GetNerinWebStream()->GetError().find("transfer closed with"), std::string::npos);

    DownloadHandle cancelled(WWW::Create(server.URL("/drip/10000000/20").c_str(), nullptr, -1, {}, true, false, 0, crc));
    cancelled->Cancel();
    EXPECT_TRUE(downloadtest::WaitUntilDone(*cancelled));
    EXPECT_EQ(ErrorOf(*cancelled).empty(), false);
}

// Every byte of these containers arrives, yet none can become ready: a level that ends past the payload,
// or a payload that declares more than may be decompressed into memory (16 MiB here). The download is
// done with the stream's error and its URL instead of waiting with progress 1 for ever, and what the
// stream held is given back.
TEST_F(WWWTest, AContainerThatCanNeverBeReadyEndsWithItsError)
{
    LoopbackServer server;
    ASSERT_TRUE(server.IsRunning());
    webtest::DecompressionLimit limit(16 << 20);
    const std::string refusal = "Not enough memory to decompress the asset bundle: it unpacks to %llu bytes, and 0 of "
                                "the 16777216 bytes that asset bundles may unpack into memory are in use.";
    const std::pair<const char*, std::string> cases[] = {
        { "level_past_payload.nerinweb", "Bad file length." },
        { "level_past_payload.nerinraw", "Bad file length." },
        { "bomb_declared.nerinweb", Format(refusal.c_str(), 0xE0000000ull) },
        { "bomb_zeros.nerinweb", Format(refusal.c_str(), 64ull << 20) },
    };
    for (const auto& [name, error] : cases)
    {
        testutil::WriteFile(server.GetFolder() + "/" + name, webtest::ReadFixture(std::string("containers/") + name));
        const std::string url = server.URL(std::string("/file/") + name);
        DownloadHandle download(Get(url));
        ASSERT_TRUE(downloadtest::WaitUntilDone(*download)) << name;
        ASSERT_NE(download->GetNerinWebStream(), nullptr) << name;
        EXPECT_EQ(download->GetNerinWebStream()->GetError(), error) << name;
        EXPECT_EQ(ErrorOf(*download), error + " URL: " + url) << name;
        EXPECT_EQ(GetDecompressedMemoryInUse(), 0u) << name;
    }
}

// Plain bytes that merely start like a container are not one.
TEST_F(WWWTest, PlainDataGetsNoWebStream)
{
    LoopbackServer server;
    ASSERT_TRUE(server.IsRunning());
    testutil::WriteFile(server.GetFolder() + "/fake", std::string("NerinWeb") + std::string(3, '\0'));
    DownloadHandle download(Get(server.URL("/file/fake")));
    ASSERT_TRUE(downloadtest::WaitUntilDone(*download));
    EXPECT_EQ(download->GetNerinWebStream(), nullptr);
    EXPECT_EQ(download->GetSize(), 11u);
}

namespace
{
    int s_WhenDoneCalls = 0;
    int s_WhenDoneCleanups = 0;
    bool s_DoneWhenCalled = false;

    void OnDone(Object*, void* userData)
    {
        ++s_WhenDoneCalls;
        s_DoneWhenCalled = static_cast<WWW*>(userData)->IsDone();
    }
    void OnCleanup(void*) { ++s_WhenDoneCleanups; }

    // In a child of its own: the object model, a delayed-call manager and a clock that advances a frame
    // per pass. 0 when the callback ran once, after the download was done, and the cleanup once; with
    // destroyTarget the target goes first, and only the cleanup may run.
    int WaitWithDelayedCalls(const std::string& url, bool destroyTarget)
    {
        StartObjectModel(kObjectModelClassesOnly);
        StepClock clock(0.02, 1);
        SetDelayedCallClock(&clock);
        DelayedCallManager* manager = CreateObjectFromCode<DelayedCallManager>();
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, manager);
        DelayedCallManager* target = CreateObjectFromCode<DelayedCallManager>();

        WWW* download = WWW::Create(url.c_str(), nullptr, -1, {}, true, false, 0, 0);
        download->CallWhenDone(&OnDone, target, download, &OnCleanup);
        if (destroyTarget)
            DestroySingleObject(target);
        // The delayed call holds its own reference: the script's handle may go first.
        WWW* observed = download;
        observed->Retain();
        download->Release();
        for (int pass = 0; pass < 2000 && s_WhenDoneCleanups == 0; ++pass)
        {
            manager->Update(DelayedCallManager::kRunDynamicFrameRate);
            clock.Step();
            Thread::Sleep(0.005);
        }
        for (int pass = 0; pass < 5; ++pass, clock.Step())
            manager->Update(DelayedCallManager::kRunDynamicFrameRate);
        const bool ok = destroyTarget ? s_WhenDoneCalls == 0 && s_WhenDoneCleanups == 1
                                      : s_WhenDoneCalls == 1 && s_DoneWhenCalled && s_WhenDoneCleanups == 1;
        observed->Release();
        return ok ? 0 : 1 + s_WhenDoneCalls * 10 + s_WhenDoneCleanups * 100;
    }
}

// A coroutine's wait: the callback runs once, on a pass after the download is done, and the record (with
// its reference) goes with the cleanup; a destroyed object drops the wait through the same cleanup.
// The server is started inside the child: the server's output reader is a thread, and a child forked from
// a process with threads may not start threads of its own under ThreadSanitizer.
TEST_F(WWWTest, CallsBackOnceWhenDone)
{
    for (bool destroyTarget : { false, true })
    {
        const int status = RunInChild([&] {
            LoopbackServer server;
            if (!server.IsRunning())
                return 99;
            return WaitWithDelayedCalls(server.URL("/drip/20000/5"), destroyTarget);
        });
        EXPECT_EQ(status, 0) << (destroyTarget ? "destroyed target" : "live target");
    }
}

namespace
{
    class CachingDownloadTest : public webtest::CacheRootTest
    {
    protected:
        downloadtest::NoProxyEnvironment noProxy;

        void SetUp() override
        {
            CacheRootTest::SetUp();
            std::shared_ptr<Cache> cache = GetCachingManager().GetCurrentCache();
            for (int i = 0; i < 2000 && !cache->IsReady(); ++i)
                Thread::Sleep(0.005);
            ASSERT_TRUE(cache->IsReady());
        }
    };
}

// A caching download of a container writes the bundle into the cache under its URL and version while it
// arrives; the same container fetched without caching leaves the cache alone.
TEST_F(CachingDownloadTest, WritesAContainerIntoTheCache)
{
    LoopbackServer server;
    ASSERT_TRUE(server.IsRunning());
    testutil::WriteFile(server.GetFolder() + "/mixed.nerinraw", webtest::ReadFixture("containers/mixed.nerinraw"));
    const webtest::ContainerFiles expected = webtest::LoadContainerFiles("mixed");
    const std::string url = server.URL("/file/mixed.nerinraw");

    {
        DownloadHandle plain(WWW::Create(url.c_str(), nullptr, -1, {}, true, false, 3, expected.crc));
        ASSERT_TRUE(downloadtest::WaitUntilDone(*plain));
        plain->BlockUntilDone();
        EXPECT_FALSE(plain->IsCached());
        EXPECT_FALSE(GetCachingManager().IsCached(url, 3));
    }

    LogCapture log(LogCapture::kConsoleLines);
    DownloadHandle download(WWW::Create(url.c_str(), nullptr, -1, {}, true, true, 3, expected.crc));
    ASSERT_TRUE(downloadtest::WaitUntilDone(*download));
    download->BlockUntilDone();
    EXPECT_EQ(ErrorOf(*download), "");
    ASSERT_NE(download->GetNerinWebStream(), nullptr);
    EXPECT_EQ(download->GetNerinWebStream()->GetCacheURL(), url);
    EXPECT_TRUE(download->IsCached());
    EXPECT_TRUE(log.Contains(url + " cached to "));
    EXPECT_TRUE(GetCachingManager().IsCached(url, 3));
    std::shared_ptr<Cache> cache = GetCachingManager().GetCurrentCache();
    const std::string folder = cache->GetFolder(cache->URLToPath(url, 3), false);
    std::vector<std::string> names;
    ASSERT_TRUE(CachingManager::ReadInfoFile(folder, nullptr, &names));
    EXPECT_EQ(names, expected.files);
    for (size_t i = 0; i < expected.files.size(); ++i)
        EXPECT_EQ(testutil::ReadFile(folder + "/" + expected.files[i]), expected.contents[i]) << expected.files[i];
}
