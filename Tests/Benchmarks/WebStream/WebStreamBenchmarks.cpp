// Decoding a "NerinWeb" container: through the web stream (producer, decompression thread, memory blocks),
// through the memory file stream alone in download-sized pieces, and, as the limit, the LZMA SDK decoding
// the same payload into one buffer in one call. Figures are decompressed bytes per second. Then CRC-32
// against zlib's.

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <zlib.h>

#include "LzmaDec.h"
#include "LzmaEnc.h"
#include "PlatformDependent/CommonWebPlugin/CompressedFileStream.h"
#include "PlatformDependent/CommonWebPlugin/NerinWebStream.h"
#include "Runtime/Caching/Checksums.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
    void* BenchAlloc(void*, size_t size) { return malloc(size); }
    void BenchFree(void*, void* address) { free(address); }
    ISzAlloc s_Alloc = { &BenchAlloc, &BenchFree };

    void PutU32(std::string& out, uint32_t value)
    {
        const char bytes[4] = { char(value >> 24), char(value >> 16), char(value >> 8), char(value) };
        out.append(bytes, 4);
    }

    // About 24 MiB shaped like bundle data: text-like runs, tables of floats and incompressible blocks.
    std::string MakePayloadFiles(std::vector<std::pair<std::string, size_t>>& files)
    {
        std::mt19937 random(5);
        const char* words[] = { "m_Name", "m_Texture", "m_Shader", "Transform", "0.5", "1", "level", "asset" };
        std::string data;
        for (int file = 0; file < 12; ++file)
        {
            const size_t start = data.size();
            const size_t size = 2u << 20;
            while (data.size() - start < size)
            {
                switch (random() % 3)
                {
                    case 0:
                        for (int i = 0; i < 64; ++i)
                            data += words[random() % 8], data += ' ';
                        break;
                    case 1:
                        for (int i = 0; i < 64; ++i)
                        {
                            float value = float(random() % 1000) * 0.25f;
                            data.append(reinterpret_cast<const char*>(&value), 4);
                        }
                        break;
                    default:
                        for (int i = 0; i < 64; ++i)
                            data += char(random());
                }
            }
            data.resize(start + size);
            files.emplace_back("CAB-" + std::to_string(file), size);
        }
        return data;
    }

    struct Fixture
    {
        std::string payload;    // the decompressed payload: directory and files
        std::string compressed; // LZMA-alone layout
        std::string container;  // header and compressed payload

        Fixture()
        {
            std::vector<std::pair<std::string, size_t>> files;
            const std::string body = MakePayloadFiles(files);
            size_t directorySize = 4;
            for (const auto& file : files)
                directorySize += file.first.size() + 1 + 8;
            PutU32(payload, uint32_t(files.size()));
            size_t offset = directorySize;
            for (const auto& file : files)
            {
                payload += file.first;
                payload += '\0';
                PutU32(payload, uint32_t(offset));
                PutU32(payload, uint32_t(file.second));
                offset += file.second;
            }
            payload += body;

            CLzmaEncProps props;
            LzmaEncProps_Init(&props);
            props.level = 5;
            props.dictSize = 8u << 20;
            std::string out(payload.size() + payload.size() / 2 + 4096, '\0');
            SizeT outSize = out.size();
            unsigned char encodedProps[LZMA_PROPS_SIZE];
            SizeT propsSize = LZMA_PROPS_SIZE;
            LzmaEncode(reinterpret_cast<Byte*>(out.data()), &outSize, reinterpret_cast<const Byte*>(payload.data()),
                       payload.size(), &props, encodedProps, &propsSize, 0, nullptr, &s_Alloc, &s_Alloc);
            compressed.assign(reinterpret_cast<const char*>(encodedProps), LZMA_PROPS_SIZE);
            const uint64_t size = payload.size();
            for (int i = 0; i < 8; ++i)
                compressed += char(size >> (8 * i));
            compressed.append(out.data(), outSize);

            std::string header = std::string("NerinWeb") + '\0';
            PutU32(header, 3);
            header += std::string("2") + '\0' + "bench" + '\0';
            PutU32(header, 0);
            const size_t headerSize = header.size() + 4 + 8 + 8 + 8;
            PutU32(header, uint32_t(headerSize));
            PutU32(header, 1);
            PutU32(header, 1);
            PutU32(header, uint32_t(compressed.size()));
            PutU32(header, uint32_t(payload.size()));
            PutU32(header, uint32_t(headerSize + compressed.size()));
            PutU32(header, uint32_t(directorySize));
            container = header + compressed;
        }
    };

    const Fixture& GetFixture()
    {
        static Fixture s_Fixture;
        return s_Fixture;
    }

    const uint8_t* Bytes(const std::string& text) { return reinterpret_cast<const uint8_t*>(text.data()); }

    void BM_WebStreamIntoMemory(benchmark::State& state)
    {
        const Fixture& fixture = GetFixture();
        for (auto _ : state)
        {
            NerinWebStream* stream = new NerinWebStream(nullptr, 0, 0);
            stream->Retain();
            stream->FeedDownloadData(Bytes(fixture.container), fixture.container.size(), true);
            stream->WaitForThreadDecompression();
            if (stream->HasError() || !stream->IsFinished())
                state.SkipWithError(stream->GetError().c_str());
            stream->Release();
        }
        state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(GetFixture().payload.size()));
    }
    BENCHMARK(BM_WebStreamIntoMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

    void BM_CompressedFileStreamMemory(benchmark::State& state)
    {
        const Fixture& fixture = GetFixture();
        const size_t piece = 131072;
        for (auto _ : state)
        {
            CompressedFileStreamMemory stream;
            for (size_t at = 0; at < fixture.compressed.size(); at += piece)
                stream.Feed(Bytes(fixture.compressed) + at, std::min(piece, fixture.compressed.size() - at));
            stream.Finish();
            if (stream.HasError() || stream.GetDirectory().size() != 12)
                state.SkipWithError("decoding failed");
        }
        state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(GetFixture().payload.size()));
    }
    BENCHMARK(BM_CompressedFileStreamMemory)->Unit(benchmark::kMillisecond);

    void BM_LzmaDecodeIntoOneBuffer(benchmark::State& state)
    {
        const Fixture& fixture = GetFixture();
        std::vector<uint8_t> out(fixture.payload.size());
        for (auto _ : state)
        {
            SizeT outSize = out.size();
            SizeT inSize = fixture.compressed.size() - 13;
            ELzmaStatus status;
            const SRes result = LzmaDecode(out.data(), &outSize, Bytes(fixture.compressed) + 13, &inSize,
                                           Bytes(fixture.compressed), LZMA_PROPS_SIZE, LZMA_FINISH_END, &status, &s_Alloc);
            if (result != SZ_OK || outSize != out.size() || memcmp(out.data(), fixture.payload.data(), 64) != 0)
                state.SkipWithError("decoding failed");
        }
        state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(GetFixture().payload.size()));
    }
    BENCHMARK(BM_LzmaDecodeIntoOneBuffer)->Unit(benchmark::kMillisecond);

    void BM_CRC32(benchmark::State& state)
    {
        const std::string& data = GetFixture().payload;
        uint32_t crc = 0;
        for (auto _ : state)
        {
            crc = CRCDone(CRCFeed(CRCBegin(), data.data(), data.size()));
            benchmark::DoNotOptimize(crc);
        }
        if (crc != uint32_t(crc32(0, Bytes(data), uInt(data.size()))))
            state.SkipWithError("CRC differs from zlib's");
        state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
    }
    BENCHMARK(BM_CRC32)->Unit(benchmark::kMillisecond);

    void BM_ZlibCRC32(benchmark::State& state)
    {
        const std::string& data = GetFixture().payload;
        for (auto _ : state)
            benchmark::DoNotOptimize(crc32(0, Bytes(data), uInt(data.size())));
        state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
    }
    BENCHMARK(BM_ZlibCRC32)->Unit(benchmark::kMillisecond);
}

NERIN_BENCHMARK_MAIN();
