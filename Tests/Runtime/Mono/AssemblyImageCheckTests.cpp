// Script assemblies checked before the runtime's loader reads them: the built assemblies pass, damaged
// ones are refused, and whatever passes is read by the loader without it reading outside the file (the
// bytes end at an unreadable page, so a read past them would crash the test).

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <sys/mman.h>
#include <unistd.h>

#include "Runtime/Mono/AssemblyImageCheck.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Tests/Runtime/Mono/MonoTestEnvironment.h"

namespace
{
    std::vector<uint8_t> ReadAssembly(const std::string& name)
    {
        std::ifstream in(TestDataFolder() + "/Managed/" + name, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    uint32_t U32(const std::vector<uint8_t>& d, size_t at) { return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (uint32_t(d[at + 3]) << 24); }

    // The file position and size of a metadata stream ("#~", "#Blob"), found by walking the PE and
    // metadata headers as the file format lays them out; 0 when there is none.
    size_t StreamPosition(const std::vector<uint8_t>& d, const char* wanted, size_t* size)
    {
        const size_t pe = U32(d, 0x3C);
        const size_t sections = d[pe + 6] | (d[pe + 7] << 8);
        const size_t optionalSize = d[pe + 20] | (d[pe + 21] << 8);
        const size_t optional = pe + 24;
        const size_t directories = optional + ((d[optional] | (d[optional + 1] << 8)) == 0x10B ? 96 : 112);
        auto map = [&](uint32_t rva) -> size_t {
            for (size_t i = 0; i < sections; ++i)
            {
                const size_t s = optional + optionalSize + 40 * i;
                const uint32_t va = U32(d, s + 12), raw = U32(d, s + 16), pointer = U32(d, s + 20);
                if (rva >= va && rva < va + raw)
                    return rva - va + pointer;
            }
            return 0;
        };
        const size_t cli = map(U32(d, directories + 14 * 8));
        const size_t metadata = map(U32(d, cli + 8));
        size_t at = metadata + 16 + U32(d, metadata + 12);
        const size_t streams = d[at + 2] | (d[at + 3] << 8);
        at += 4;
        for (size_t i = 0; i < streams; ++i)
        {
            const size_t offset = U32(d, at);
            const char* name = reinterpret_cast<const char*>(&d[at + 8]);
            if (std::strcmp(name, wanted) == 0)
            {
                if (size != nullptr)
                    *size = U32(d, at + 4);
                return metadata + offset;
            }
            at = (at + 8 + std::strlen(name) + 4) & ~size_t(3);
        }
        return 0;
    }

    // The file position of the first row count of the table stream (the Module table's).
    size_t ModuleRowCountPosition(const std::vector<uint8_t>& d)
    {
        const size_t tables = StreamPosition(d, "#~", nullptr);
        return tables == 0 ? 0 : tables + 24;
    }

    // The bytes copied so that they end where an unreadable page begins.
    class GuardedBytes
    {
    public:
        explicit GuardedBytes(const std::vector<uint8_t>& bytes)
        {
            const size_t page = size_t(sysconf(_SC_PAGESIZE));
            m_Span = (bytes.size() + page - 1) / page * page + page;
            m_Base = static_cast<uint8_t*>(mmap(nullptr, m_Span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
            mprotect(m_Base + m_Span - page, page, PROT_NONE);
            m_Data = m_Base + m_Span - page - bytes.size();
            std::memcpy(m_Data, bytes.data(), bytes.size());
            m_Size = bytes.size();
        }
        ~GuardedBytes() { munmap(m_Base, m_Span); }
        uint8_t* data() { return m_Data; }
        size_t size() const { return m_Size; }

    private:
        uint8_t* m_Base;
        uint8_t* m_Data;
        size_t m_Span;
        size_t m_Size;
    };

    // Opens the bytes with the runtime's loader, reading them in place; true when it made an image.
    bool OpenInPlace(GuardedBytes& bytes)
    {
        MonoImageOpenStatus status = MONO_IMAGE_OK;
        MonoImage* image = mono_image_open_from_data_with_name(reinterpret_cast<char*>(bytes.data()), uint32_t(bytes.size()), false,
                                                               &status, false, nullptr);
        if (image == nullptr)
            return false;
        mono_image_close(image);
        return true;
    }
}

TEST(AssemblyImageCheck, BuiltAssembliesPass)
{
    LoadedMonoManager();
    for (const char* name : { "NerinEngine.dll", "GameScripts.dll" })
    {
        std::vector<uint8_t> bytes = ReadAssembly(name);
        ASSERT_GT(bytes.size(), 1000u) << name;
        std::string error;
        EXPECT_TRUE(CheckAssemblyImage(bytes.data(), bytes.size(), &error)) << name << ": " << error;
        GuardedBytes guarded(bytes);
        EXPECT_TRUE(OpenInPlace(guarded)) << name;
    }
    // The runtime's core library holds nearly every instruction and table the format has; the check
    // must refuse none of them.
    std::ifstream in(mono_image_get_filename(mono_get_corlib()), std::ios::binary);
    const std::vector<uint8_t> corlib((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(corlib.size(), 1000000u);
    std::string error;
    EXPECT_TRUE(CheckAssemblyImage(corlib.data(), corlib.size(), &error)) << error;
}

TEST(AssemblyImageCheck, TableReachingPastItsStreamIsRefused)
{
    // The player fuzz tool's first crasher: one flipped bit made the Module table's row count 2049, and
    // the loader read the table past the end of the file.
    LoadedMonoManager();
    std::vector<uint8_t> bytes = ReadAssembly("GameScripts.dll");
    const size_t rows = ModuleRowCountPosition(bytes);
    ASSERT_NE(0u, rows);
    ASSERT_EQ(1u, U32(bytes, rows));
    bytes[rows + 1] |= 0x08;
    std::string error;
    EXPECT_FALSE(CheckAssemblyImage(bytes.data(), bytes.size(), &error));
    EXPECT_EQ("its table Module (2049 rows) reaches past the table stream", error);
}

TEST(AssemblyImageCheck, CodeNamingAStringThatDoesNotExistIsRefused)
{
    // The player fuzz tool's second crasher: a flipped bit in the operand of a string load made the
    // runtime stop at an assertion while compiling the method. Here every string load of the game
    // assembly names a string past the end of the user-string heap.
    LoadedMonoManager();
    std::vector<uint8_t> bytes = ReadAssembly("GameScripts.dll");
    int changed = 0;
    for (size_t at = 0; at + 5 <= bytes.size(); ++at)
        if (bytes[at] == 0x72 && bytes[at + 4] == 0x70 && U32(bytes, at + 1) != 0x70000000)
        {
            bytes[at + 3] = 0x7F;  // row 0x7Fxxxx, far past the heap
            ++changed;
        }
    ASSERT_GT(changed, 0);
    std::string error;
    EXPECT_FALSE(CheckAssemblyImage(bytes.data(), bytes.size(), &error));
    EXPECT_NE(std::string::npos, error.find("the body of method ")) << error;
    EXPECT_NE(std::string::npos, error.find(" is damaged")) << error;
}

TEST(AssemblyImageCheck, FieldSignatureOfAnotherKindIsRefused)
{
    // The player fuzz tool's third crasher: two flipped bits in the engine assembly made a field's
    // signature start as another kind of signature, and the runtime stopped at an assertion while it
    // loaded the field's class. Here every blob of the game assembly that starts as a field's signature
    // (0x06) starts as a local variables' one (0x07); the blobs lie one after another from index 1.
    LoadedMonoManager();
    std::vector<uint8_t> bytes = ReadAssembly("GameScripts.dll");
    size_t size = 0;
    const size_t blobs = StreamPosition(bytes, "#Blob", &size);
    ASSERT_NE(0u, blobs);
    int changed = 0;
    for (size_t at = 1; at < size;)
    {
        const uint8_t b = bytes[blobs + at];
        const size_t header = (b & 0x80) == 0 ? 1 : (b & 0xC0) == 0x80 ? 2 : 4;
        const size_t length = header == 1 ? b : header == 2 ? ((b & 0x3F) << 8) | bytes[blobs + at + 1]
                                                            : ((b & 0x1F) << 24) | (bytes[blobs + at + 1] << 16) | (bytes[blobs + at + 2] << 8) | bytes[blobs + at + 3];
        if (length > 0 && bytes[blobs + at + header] == 0x06)
        {
            bytes[blobs + at + header] = 0x07;
            ++changed;
        }
        at += header + length;
    }
    ASSERT_GT(changed, 0);
    std::string error;
    EXPECT_FALSE(CheckAssemblyImage(bytes.data(), bytes.size(), &error));
    EXPECT_EQ("row 1 of its table Field has a signature of another kind", error);
}

TEST(AssemblyImageCheck, TruncationsAreRefused)
{
    LoadedMonoManager();
    const std::vector<uint8_t> bytes = ReadAssembly("GameScripts.dll");
    for (size_t length = 0; length < bytes.size(); length += length < 1024 ? 1 : 61)
    {
        std::string error;
        EXPECT_FALSE(CheckAssemblyImage(bytes.data(), length, &error)) << length;
        EXPECT_FALSE(error.empty()) << length;
    }
}

TEST(AssemblyImageCheck, DamagedAssembliesThatPassAreReadInsideTheirBytes)
{
    // Bit flips and replaced words anywhere in the file: each damaged file is refused, or the loader reads
    // it without leaving it. A read past the end hits the guard page and ends the test with a crash.
    LoadedMonoManager();
    const std::vector<uint8_t> original = ReadAssembly("GameScripts.dll");
    std::mt19937 random(29);
    int refused = 0, opened = 0;
    for (int round = 0; round < 400; ++round)
    {
        std::vector<uint8_t> bytes = original;
        const int changes = 1 + int(random() % 4);
        for (int k = 0; k < changes; ++k)
        {
            const size_t at = random() % (bytes.size() - 4);
            if (random() % 2)
                bytes[at] ^= uint8_t(1u << (random() % 8));
            else
            {
                const uint32_t words[] = { 0, 1, 0xFFFF, 0x10000, 0x7FFFFFFF, 0xFFFFFFFF };
                const uint32_t word = words[random() % 6];
                std::memcpy(&bytes[at], &word, 4);
            }
        }
        if (!CheckAssemblyImage(bytes.data(), bytes.size(), nullptr))
        {
            ++refused;
            continue;
        }
        GuardedBytes guarded(bytes);
        opened += OpenInPlace(guarded) ? 1 : 0;
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(opened, 0);
}
