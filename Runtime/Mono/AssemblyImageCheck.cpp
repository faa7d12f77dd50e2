#include "Runtime/Mono/AssemblyImageCheck.h"

#include <cstring>
#include <vector>

#include "Runtime/Utilities/Word.h"

// Named, not anonymous: the library is compiled in batches of files, and names such as List or Table
// would meet those of the other files.
namespace AssemblyImageCheckDetail
{
    // The metadata tables of an assembly, numbered as stored; a file naming any higher table is refused.
    enum Table
    {
        kModule = 0x00, kTypeRef = 0x01, kTypeDef = 0x02, kFieldPtr = 0x03, kField = 0x04, kMethodPtr = 0x05, kMethodDef = 0x06,
        kParamPtr = 0x07, kParam = 0x08, kInterfaceImpl = 0x09, kMemberRef = 0x0A, kConstant = 0x0B, kCustomAttribute = 0x0C,
        kFieldMarshal = 0x0D, kDeclSecurity = 0x0E, kClassLayout = 0x0F, kFieldLayout = 0x10, kStandAloneSig = 0x11,
        kEventMap = 0x12, kEventPtr = 0x13, kEvent = 0x14, kPropertyMap = 0x15, kPropertyPtr = 0x16, kProperty = 0x17,
        kMethodSemantics = 0x18, kMethodImpl = 0x19, kModuleRef = 0x1A, kTypeSpec = 0x1B, kImplMap = 0x1C, kFieldRVA = 0x1D,
        kEncLog = 0x1E, kEncMap = 0x1F, kAssembly = 0x20, kAssemblyProcessor = 0x21, kAssemblyOS = 0x22, kAssemblyRef = 0x23,
        kAssemblyRefProcessor = 0x24, kAssemblyRefOS = 0x25, kFile = 0x26, kExportedType = 0x27, kManifestResource = 0x28,
        kNestedClass = 0x29, kGenericParam = 0x2A, kMethodSpec = 0x2B, kGenericParamConstraint = 0x2C,
        kTableCount = 0x2D
    };

    // Coded indices: a small tag naming one of several tables, and a row. -1 marks a tag no table uses.
    enum Coded
    {
        kTypeDefOrRef, kHasConstant, kHasCustomAttribute, kHasFieldMarshal, kHasDeclSecurity, kMemberRefParent, kHasSemantics,
        kMethodDefOrRef, kMemberForwarded, kImplementation, kCustomAttributeType, kResolutionScope, kTypeOrMethodDef,
        kCodedCount
    };
    struct CodedIndex
    {
        int bits;
        int tables[24];
        int count;
    };
    const CodedIndex kCodedIndices[] = {
        { 2, { kTypeDef, kTypeRef, kTypeSpec }, 3 },
        { 2, { kField, kParam, kProperty }, 3 },
        { 5,
          { kMethodDef, kField, kTypeRef, kTypeDef, kParam, kInterfaceImpl, kMemberRef, kModule, kDeclSecurity, kProperty, kEvent,
            kStandAloneSig, kModuleRef, kTypeSpec, kAssembly, kAssemblyRef, kFile, kExportedType, kManifestResource, kGenericParam,
            kGenericParamConstraint, kMethodSpec },
          22 },
        { 1, { kField, kParam }, 2 },
        { 2, { kTypeDef, kMethodDef, kAssembly }, 3 },
        { 3, { kTypeDef, kTypeRef, kModuleRef, kMethodDef, kTypeSpec }, 5 },
        { 1, { kEvent, kProperty }, 2 },
        { 1, { kMethodDef, kMemberRef }, 2 },
        { 1, { kField, kMethodDef }, 2 },
        { 2, { kFile, kAssemblyRef, kExportedType }, 3 },
        { 3, { -1, -1, kMethodDef, kMemberRef, -1 }, 5 },
        { 2, { kModule, kModuleRef, kAssemblyRef, kTypeRef }, 4 },
        { 1, { kTypeDef, kMethodDef }, 2 },
    };
    static_assert(sizeof(kCodedIndices) / sizeof(kCodedIndices[0]) == kCodedCount, "one entry per coded index");

    // One column: a constant of 2 or 4 bytes, a heap index, a table index, the start of a run of rows
    // of a table (which may be one past its last row), or a coded index.
    enum ColumnKind { kU16, kU32, kString, kGuid, kBlob, kIndex, kList, kCodedIndex };
    struct Column
    {
        ColumnKind kind;
        int target;  // table or coded index
    };
    struct TableSchema
    {
        const char* name;
        Column columns[10];
        int count;
    };
    constexpr Column U16{ kU16, 0 }, U32{ kU32, 0 }, Str{ kString, 0 }, Guid{ kGuid, 0 }, Blob{ kBlob, 0 };
    constexpr Column Idx(int table) { return Column{ kIndex, table }; }
    constexpr Column List(int table) { return Column{ kList, table }; }
    constexpr Column Cod(int coded) { return Column{ kCodedIndex, coded }; }

    const TableSchema kSchemas[] = {
        { "Module", { U16, Str, Guid, Guid, Guid }, 5 },
        { "TypeRef", { Cod(kResolutionScope), Str, Str }, 3 },
        { "TypeDef", { U32, Str, Str, Cod(kTypeDefOrRef), List(kField), List(kMethodDef) }, 6 },
        { "FieldPtr", { Idx(kField) }, 1 },
        { "Field", { U16, Str, Blob }, 3 },
        { "MethodPtr", { Idx(kMethodDef) }, 1 },
        { "MethodDef", { U32, U16, U16, Str, Blob, List(kParam) }, 6 },
        { "ParamPtr", { Idx(kParam) }, 1 },
        { "Param", { U16, U16, Str }, 3 },
        { "InterfaceImpl", { Idx(kTypeDef), Cod(kTypeDefOrRef) }, 2 },
        { "MemberRef", { Cod(kMemberRefParent), Str, Blob }, 3 },
        { "Constant", { U16, Cod(kHasConstant), Blob }, 3 },
        { "CustomAttribute", { Cod(kHasCustomAttribute), Cod(kCustomAttributeType), Blob }, 3 },
        { "FieldMarshal", { Cod(kHasFieldMarshal), Blob }, 2 },
        { "DeclSecurity", { U16, Cod(kHasDeclSecurity), Blob }, 3 },
        { "ClassLayout", { U16, U32, Idx(kTypeDef) }, 3 },
        { "FieldLayout", { U32, Idx(kField) }, 2 },
        { "StandAloneSig", { Blob }, 1 },
        { "EventMap", { Idx(kTypeDef), List(kEvent) }, 2 },
        { "EventPtr", { Idx(kEvent) }, 1 },
        { "Event", { U16, Str, Cod(kTypeDefOrRef) }, 3 },
        { "PropertyMap", { Idx(kTypeDef), List(kProperty) }, 2 },
        { "PropertyPtr", { Idx(kProperty) }, 1 },
        { "Property", { U16, Str, Blob }, 3 },
        { "MethodSemantics", { U16, Idx(kMethodDef), Cod(kHasSemantics) }, 3 },
        { "MethodImpl", { Idx(kTypeDef), Cod(kMethodDefOrRef), Cod(kMethodDefOrRef) }, 3 },
        { "ModuleRef", { Str }, 1 },
        { "TypeSpec", { Blob }, 1 },
        { "ImplMap", { U16, Cod(kMemberForwarded), Str, Idx(kModuleRef) }, 4 },
        { "FieldRVA", { U32, Idx(kField) }, 2 },
        { "EncLog", { U32, U32 }, 2 },
        { "EncMap", { U32 }, 1 },
        { "Assembly", { U32, U16, U16, U16, U16, U32, Blob, Str, Str }, 9 },
        { "AssemblyProcessor", { U32 }, 1 },
        { "AssemblyOS", { U32, U32, U32 }, 3 },
        { "AssemblyRef", { U16, U16, U16, U16, U32, Blob, Str, Str, Blob }, 9 },
        { "AssemblyRefProcessor", { U32, Idx(kAssemblyRef) }, 2 },
        { "AssemblyRefOS", { U32, U32, U32, Idx(kAssemblyRef) }, 4 },
        { "File", { U32, Str, Blob }, 3 },
        { "ExportedType", { U32, U32, Str, Str, Cod(kImplementation) }, 5 },
        { "ManifestResource", { U32, U32, Str, Cod(kImplementation) }, 4 },
        { "NestedClass", { Idx(kTypeDef), Idx(kTypeDef) }, 2 },
        { "GenericParam", { U16, U16, Cod(kTypeOrMethodDef), Str }, 4 },
        { "MethodSpec", { Cod(kMethodDefOrRef), Blob }, 2 },
        { "GenericParamConstraint", { Idx(kGenericParam), Cod(kTypeDefOrRef) }, 2 },
    };
    static_assert(sizeof(kSchemas) / sizeof(kSchemas[0]) == kTableCount, "one schema per table");

    uint16_t U16At(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
    uint32_t U32At(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

    struct Section
    {
        uint32_t virtualAddress;
        uint32_t rawSize;
        uint32_t rawPointer;
    };

    struct Heap
    {
        const uint8_t* data = nullptr;
        uint32_t size = 0;
        bool present = false;
    };

    class Checker
    {
    public:
        Checker(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}

        bool Run()
        {
            return CheckHeaders() && CheckMetadataRoot() && CheckTables();
        }
        std::string error;

    private:
        bool Fail(const std::string& why)
        {
            error = why;
            return false;
        }

        // The bytes [rva, rva + length) of one section, or null when they do not lie in one.
        const uint8_t* Map(uint32_t rva, uint64_t length) const
        {
            for (const Section& s : m_Sections)
                if (rva >= s.virtualAddress && uint64_t(rva) - s.virtualAddress < s.rawSize)
                {
                    const uint64_t offset = uint64_t(rva) - s.virtualAddress;
                    if (offset + length > s.rawSize)
                        return nullptr;
                    return m_Data + s.rawPointer + offset;
                }
            return nullptr;
        }

        bool CheckHeaders()
        {
            if (m_Size < 0x40 || m_Data[0] != 'M' || m_Data[1] != 'Z')
                return Fail("it does not start with a PE file's header");
            const uint64_t pe = U32At(m_Data + 0x3C);
            if (pe + 24 > m_Size || std::memcmp(m_Data + pe, "PE\0\0", 4) != 0)
                return Fail("its PE signature is missing");
            const uint8_t* coff = m_Data + pe + 4;
            const uint32_t sectionCount = U16At(coff + 2);
            const uint32_t optionalSize = U16At(coff + 16);
            const uint64_t optional = pe + 24;
            if (optional + optionalSize > m_Size || optionalSize < 2)
                return Fail("its optional header lies past the end of the file");
            const uint8_t* opt = m_Data + optional;
            const uint16_t magic = U16At(opt);
            uint32_t directoriesAt;
            if (magic == 0x10B)
                directoriesAt = 96;
            else if (magic == 0x20B)
                directoriesAt = 112;
            else
                return Fail(Format("its optional header has the unknown magic 0x%x", magic));
            if (directoriesAt + 15 * 8 > optionalSize || U32At(opt + directoriesAt - 4) < 15)
                return Fail("it has no CLI header directory");
            const uint32_t cliRva = U32At(opt + directoriesAt + 14 * 8);

            const uint64_t sections = optional + optionalSize;
            if (sectionCount == 0 || sectionCount > 96 || sections + uint64_t(sectionCount) * 40 > m_Size)
                return Fail("its section table does not fit the file");
            for (uint32_t i = 0; i < sectionCount; ++i)
            {
                const uint8_t* s = m_Data + sections + i * 40;
                Section section{ U32At(s + 12), U32At(s + 16), U32At(s + 20) };
                if (uint64_t(section.rawPointer) + section.rawSize > m_Size)
                    return Fail(Format("its section %u reaches past the end of the file", i));
                m_Sections.push_back(section);
            }

            const uint8_t* cli = Map(cliRva, 72);
            if (cli == nullptr || U32At(cli) < 72)
                return Fail("its CLI header lies outside its sections");
            m_MetadataSize = U32At(cli + 12);
            m_Metadata = Map(U32At(cli + 8), m_MetadataSize);
            if (m_Metadata == nullptr || m_MetadataSize < 20)
                return Fail("its metadata lies outside its sections");
            return true;
        }

        bool CheckMetadataRoot()
        {
            const uint8_t* md = m_Metadata;
            if (U32At(md) != 0x424A5342)
                return Fail("its metadata signature is wrong");
            const uint32_t versionLength = U32At(md + 12);
            if (versionLength > 255 || 16 + uint64_t(versionLength) + 4 > m_MetadataSize)
                return Fail("its metadata version string is too long");
            uint64_t at = 16 + versionLength;
            const uint32_t streamCount = U16At(md + at + 2);
            at += 4;
            for (uint32_t i = 0; i < streamCount; ++i)
            {
                if (at + 8 > m_MetadataSize)
                    return Fail("its stream headers run past the metadata");
                const uint32_t offset = U32At(md + at), size = U32At(md + at + 4);
                at += 8;
                size_t length = 0;
                while (at + length < m_MetadataSize && length < 32 && md[at + length] != 0)
                    ++length;
                if (at + length >= m_MetadataSize || md[at + length] != 0)
                    return Fail("a stream name runs past the metadata");
                const std::string name(reinterpret_cast<const char*>(md + at), length);
                at += (length + 4) & ~size_t(3);
                if (uint64_t(offset) + size > m_MetadataSize)
                    return Fail("its stream " + name + " lies past the metadata");
                Heap* heap = name == "#~" || name == "#-" ? &m_TableStream
                             : name == "#Strings"         ? &m_Strings
                             : name == "#Blob"            ? &m_Blob
                             : name == "#GUID"            ? &m_Guid
                             : name == "#US"              ? &m_UserStrings
                                                          : nullptr;
                if (heap == nullptr)
                    continue;
                if (heap->present)
                    return Fail("its stream " + name + " is stored twice");
                *heap = Heap{ md + offset, size, true };
            }
            if (!m_TableStream.present)
                return Fail("it has no metadata tables");
            // Every string ends inside the heap when its last byte ends one.
            if (m_Strings.present && m_Strings.size > 0 && m_Strings.data[m_Strings.size - 1] != 0)
                return Fail("its string heap does not end with a terminator");
            return true;
        }

        int TableIndexSize(int table) const { return m_Rows[table] > 0xFFFF ? 4 : 2; }
        int CodedIndexSize(int coded) const
        {
            const CodedIndex& c = kCodedIndices[coded];
            uint32_t largest = 0;
            for (int i = 0; i < c.count; ++i)
                if (c.tables[i] >= 0 && m_Rows[c.tables[i]] > largest)
                    largest = m_Rows[c.tables[i]];
            return largest < (1u << (16 - c.bits)) ? 2 : 4;
        }
        int ColumnSize(const Column& column) const
        {
            switch (column.kind)
            {
                case kU16: return 2;
                case kU32: return 4;
                case kString: return m_WideStrings ? 4 : 2;
                case kGuid: return m_WideGuids ? 4 : 2;
                case kBlob: return m_WideBlobs ? 4 : 2;
                case kIndex:
                case kList: return TableIndexSize(column.target);
                case kCodedIndex: return CodedIndexSize(column.target);
            }
            return 0;
        }

        bool BlobFits(uint32_t index) const
        {
            if (index == 0)
                return !m_Blob.present || m_Blob.size > 0;
            return m_Blob.present && index < m_Blob.size && HeapEntryFits(m_Blob, index);
        }

        // The first byte of a blob that fits (BlobFits), -1 for an empty one.
        int BlobFirstByte(uint32_t index) const
        {
            if (index == 0)
                return -1;
            const uint8_t* p = m_Blob.data + index;
            const uint32_t header = (p[0] & 0x80) == 0 ? 1 : (p[0] & 0xC0) == 0x80 ? 2 : 4;
            const uint32_t length = header == 1 ? p[0] : header == 2 ? (uint32_t(p[0] & 0x3F) << 8) | p[1]
                                                                     : (uint32_t(p[0] & 0x1F) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
            return length == 0 ? -1 : p[header];
        }

        // The loader takes a field's, a method's or a property's signature for what its row says it is
        // and stops at an assertion when the blob starts as another kind: a field's starts with 0x06, a
        // property's with 0x08 (0x28 with an instance), a method's with a calling convention (0 to 5, with
        // the generic, instance and explicit-instance flags).
        static bool SignatureKindFits(int table, int column, int first)
        {
            if (table == kField && column == 2)
                return first == 0x06;
            if (table == kProperty && column == 2)
                return first == 0x08 || first == 0x28;
            if (table == kMethodDef && column == 4)
                return first >= 0 && (first & 0x80) == 0 && (first & 0x0F) <= 5;
            return true;
        }

        // A token of the code or a method header: a row of a table, or an entry of the user-string heap.
        bool TokenFits(uint32_t token) const
        {
            const uint32_t table = token >> 24, row = token & 0xFFFFFF;
            if (table == 0x70)
            {
                if (!m_UserStrings.present || row == 0 || row >= m_UserStrings.size)
                    return false;
                return HeapEntryFits(m_UserStrings, row);
            }
            return table < kTableCount && row >= 1 && row <= m_Rows[table];
        }

        // Operand bytes of each one-byte opcode: 0-8 fixed, 9 a token, 10 a short branch, 11 a long
        // branch, 12 a switch table, 255 no such opcode.
        static const uint8_t* OneByteOperands()
        {
            struct Table
            {
                uint8_t kinds[256];
                Table()
                {
                    for (int i = 0; i < 256; ++i)
                        kinds[i] = 0;
                    for (int op : { 0x24, 0x77, 0x78, 0xC4, 0xC5, 0xE1, 0xFF })
                        kinds[op] = 255;
                    for (int op = 0xA6; op <= 0xB2; ++op)
                        kinds[op] = 255;
                    for (int op = 0xBB; op <= 0xC1; ++op)
                        kinds[op] = 255;
                    for (int op = 0xC7; op <= 0xCF; ++op)
                        kinds[op] = 255;
                    for (int op = 0xE2; op <= 0xFD; ++op)
                        kinds[op] = 255;
                    for (int op : { 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x1F })
                        kinds[op] = 1;
                    kinds[0x20] = kinds[0x22] = 4;
                    kinds[0x21] = kinds[0x23] = 8;
                    for (int op : { 0x27, 0x28, 0x29, 0x6F, 0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x79, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F,
                                    0x80, 0x81, 0x8C, 0x8D, 0x8F, 0xA3, 0xA4, 0xA5, 0xC2, 0xC6, 0xD0 })
                        kinds[op] = 9;
                    for (int op = 0x2B; op <= 0x37; ++op)
                        kinds[op] = 10;
                    kinds[0xDE] = 10;
                    for (int op = 0x38; op <= 0x44; ++op)
                        kinds[op] = 11;
                    kinds[0xDD] = 11;
                    kinds[0x45] = 12;
                }
            };
            static const Table s_Table;
            return s_Table.kinds;
        }
        static uint8_t TwoByteOperands(uint8_t op)
        {
            switch (op)
            {
                case 0x06: case 0x07: case 0x15: case 0x16: case 0x1C: return 9;
                case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x0E: return 2;
                case 0x12: case 0x19: return 1;
                case 0x08: case 0x10: case 0x1B: return 255;
                default: return op <= 0x1E ? 0 : 255;
            }
        }

        // Every instruction lies inside the code, names tokens that exist and branches inside the code.
        bool CheckCode(const uint8_t* code, uint32_t size) const
        {
            const uint8_t* operands = OneByteOperands();
            uint32_t at = 0;
            while (at < size)
            {
                uint8_t op = code[at++];
                uint8_t kind;
                if (op == 0xFE)
                {
                    if (at >= size)
                        return false;
                    kind = TwoByteOperands(code[at++]);
                }
                else
                    kind = operands[op];
                if (kind == 255)
                    return false;
                if (kind <= 8)
                {
                    if (uint64_t(at) + kind > size)
                        return false;
                    at += kind;
                    continue;
                }
                if (kind == 9)
                {
                    if (uint64_t(at) + 4 > size || !TokenFits(U32At(code + at)))
                        return false;
                    at += 4;
                    continue;
                }
                if (kind == 10 || kind == 11)
                {
                    const uint32_t width = kind == 10 ? 1 : 4;
                    if (uint64_t(at) + width > size)
                        return false;
                    const int64_t offset = kind == 10 ? int64_t(int8_t(code[at])) : int64_t(int32_t(U32At(code + at)));
                    at += width;
                    const int64_t target = int64_t(at) + offset;
                    if (target < 0 || target >= int64_t(size))
                        return false;
                    continue;
                }
                // switch: a count, then that many branch offsets from the end of the table.
                if (uint64_t(at) + 4 > size)
                    return false;
                const uint64_t count = U32At(code + at);
                at += 4;
                if (uint64_t(at) + count * 4 > size)
                    return false;
                const uint64_t end = at + count * 4;
                for (uint64_t i = 0; i < count; ++i)
                {
                    const int64_t target = int64_t(end) + int32_t(U32At(code + at + 4 * i));
                    if (target < 0 || target >= int64_t(size))
                        return false;
                }
                at = uint32_t(end);
            }
            return true;
        }

        static bool HeapEntryFits(const Heap& heap, uint32_t index)
        {
            const uint8_t* p = heap.data + index;
            const uint32_t left = heap.size - index;
            uint32_t header, length;
            if ((p[0] & 0x80) == 0)
            {
                header = 1;
                length = p[0];
            }
            else if ((p[0] & 0xC0) == 0x80)
            {
                if (left < 2)
                    return false;
                header = 2;
                length = (uint32_t(p[0] & 0x3F) << 8) | p[1];
            }
            else if ((p[0] & 0xE0) == 0xC0)
            {
                if (left < 4)
                    return false;
                header = 4;
                length = (uint32_t(p[0] & 0x1F) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
            }
            else
                return false;
            return uint64_t(header) + length <= left;
        }

        bool CheckMethodBody(uint32_t rva)
        {
            const uint8_t* header = Map(rva, 1);
            if (header == nullptr)
                return false;
            uint64_t end;
            if ((header[0] & 3) == 2)
            {
                const uint32_t codeSize = header[0] >> 2;
                const uint8_t* body = Map(rva, 1 + codeSize);
                return body != nullptr && CheckCode(body + 1, codeSize);
            }
            if ((header[0] & 3) != 3 || (header = Map(rva, 12)) == nullptr)
                return false;
            const uint16_t flagsAndSize = U16At(header);
            const uint32_t headerSize = (flagsAndSize >> 12) * 4u;
            if (headerSize < 12)
                return false;
            const uint32_t codeSize = U32At(header + 4);
            const uint32_t localsToken = U32At(header + 8);
            if (localsToken != 0 && ((localsToken >> 24) != kStandAloneSig || !TokenFits(localsToken)))
                return false;
            end = uint64_t(headerSize) + codeSize;
            const uint8_t* body = end <= 0xFFFFFFFFu ? Map(rva, end) : nullptr;
            if (body == nullptr || !CheckCode(body + headerSize, codeSize))
                return false;
            // Further sections (exception clauses) follow at 4-byte boundaries while they say so.
            bool more = (flagsAndSize & 0x08) != 0;
            for (int sections = 0; more; ++sections)
            {
                const uint64_t at = uint64_t(rva) + ((end + 3) & ~uint64_t(3));
                const uint8_t* s = at <= 0xFFFFFFFFu ? Map(uint32_t(at), 4) : nullptr;
                if (s == nullptr || sections > 64)
                    return false;
                const uint32_t size = (s[0] & 0x40) ? (uint32_t(s[1]) | (uint32_t(s[2]) << 8) | (uint32_t(s[3]) << 16)) : s[1];
                if (size < 4 || Map(uint32_t(at), size) == nullptr)
                    return false;
                more = (s[0] & 0x80) != 0;
                end = at - rva + size;
            }
            return true;
        }

        bool CheckTables()
        {
            const Heap& t = m_TableStream;
            if (t.size < 24)
                return Fail("its table stream is too short");
            const uint8_t heapSizes = t.data[6];
            m_WideStrings = (heapSizes & 0x01) != 0;
            m_WideGuids = (heapSizes & 0x02) != 0;
            m_WideBlobs = (heapSizes & 0x04) != 0;
            uint64_t valid = 0;
            for (int i = 0; i < 8; ++i)
                valid |= uint64_t(t.data[8 + i]) << (8 * i);
            if (valid >> kTableCount)
                return Fail("its table stream names tables that do not exist");
            uint64_t at = 24;
            for (int table = 0; table < kTableCount; ++table)
            {
                m_Rows[table] = 0;
                if ((valid >> table) & 1)
                {
                    if (at + 4 > t.size)
                        return Fail("its row counts run past the table stream");
                    m_Rows[table] = U32At(t.data + at);
                    at += 4;
                }
            }
            if (m_Rows[kModule] == 0)
                return Fail("it has no module");

            // Every table must lie inside the stream before any row is looked at.
            uint64_t tableStart[kTableCount];
            int rowSize[kTableCount];
            for (int table = 0; table < kTableCount; ++table)
            {
                rowSize[table] = 0;
                for (int c = 0; c < kSchemas[table].count; ++c)
                    rowSize[table] += ColumnSize(kSchemas[table].columns[c]);
                tableStart[table] = at;
                at += uint64_t(m_Rows[table]) * uint64_t(rowSize[table]);
                if (at > t.size)
                    return Fail(Format("its table %s (%u rows) reaches past the table stream", kSchemas[table].name, m_Rows[table]));
            }

            for (int table = 0; table < kTableCount; ++table)
            {
                const TableSchema& schema = kSchemas[table];
                std::vector<uint32_t> previousList(size_t(schema.count), 0);
                for (uint32_t row = 0; row < m_Rows[table]; ++row)
                {
                    const uint8_t* p = t.data + tableStart[table] + uint64_t(row) * uint64_t(rowSize[table]);
                    for (int c = 0; c < schema.count; ++c)
                    {
                        const Column& column = schema.columns[c];
                        const int size = ColumnSize(column);
                        const uint32_t value = size == 4 ? U32At(p) : U16At(p);
                        p += size;
                        if (!CheckValue(column, value, previousList[size_t(c)]))
                            return Fail(Format("row %u of its table %s has a bad value in column %d", row + 1, schema.name, c + 1));
                        if (column.kind == kBlob && !SignatureKindFits(table, c, BlobFirstByte(value)))
                            return Fail(Format("row %u of its table %s has a signature of another kind", row + 1, schema.name));
                        if (table == kMethodDef && c == 0 && value != 0 && !CheckMethodBody(value))
                            return Fail(Format("the body of method %u is damaged", row + 1));
                        if (table == kFieldRVA && c == 0 && value != 0 && Map(value, 1) == nullptr)
                            return Fail(Format("the data of field RVA %u lies outside its sections", row + 1));
                    }
                }
            }
            return true;
        }

        bool CheckValue(const Column& column, uint32_t value, uint32_t& previousList)
        {
            switch (column.kind)
            {
                case kU16:
                case kU32: return true;
                case kString: return value == 0 ? true : (m_Strings.present && value < m_Strings.size);
                case kGuid: return value <= (m_Guid.present ? m_Guid.size / 16 : 0);
                case kBlob: return BlobFits(value);
                case kIndex: return value <= m_Rows[column.target];
                case kList:
                {
                    // Runs of rows: each starts where the one before ended or later, and ends by the last row.
                    const bool ok = value >= 1 && value <= uint64_t(m_Rows[column.target]) + 1 && value >= previousList;
                    previousList = value;
                    return ok;
                }
                case kCodedIndex:
                {
                    const CodedIndex& coded = kCodedIndices[column.target];
                    const uint32_t tag = value & ((1u << coded.bits) - 1);
                    const uint32_t row = value >> coded.bits;
                    if (row == 0)
                        return true;
                    if (tag >= uint32_t(coded.count) || coded.tables[tag] < 0)
                        return false;
                    return row <= m_Rows[coded.tables[tag]];
                }
            }
            return false;
        }

        const uint8_t* m_Data;
        size_t m_Size;
        std::vector<Section> m_Sections;
        const uint8_t* m_Metadata = nullptr;
        uint32_t m_MetadataSize = 0;
        Heap m_TableStream, m_Strings, m_Blob, m_Guid, m_UserStrings;
        uint32_t m_Rows[kTableCount] = {};
        bool m_WideStrings = false, m_WideGuids = false, m_WideBlobs = false;
    };
}

bool CheckAssemblyImage(const uint8_t* data, size_t size, std::string* error)
{
    AssemblyImageCheckDetail::Checker checker(data, size);
    if (checker.Run())
        return true;
    if (error != nullptr)
        *error = checker.error;
    return false;
}
