#pragma once
// The lightweight database the master server keeps: named tables of typed columns whose rows are
// updated, removed and queried by connected peers. This header holds the forms both ends speak and the
// client that sends the requests; the answers (78 to 80) reach the caller as ordinary packets.
//
// Forms (BitStream order; strings compressed by StringCompressor):
//   cell           has-value bit; when set, by the column's type: numeric f64, string compressed text
//                  (at most kMaxTextChars), binary u32 byte count (at most kMaxBinaryBytes) and the bytes
//   cell update    column name (at most kMaxColumnNameChars), column type u8, cell
//   table          column count u16 (at most kMaxColumns); per column its name and type u8; row count u32;
//                  per row its ID u32 and one cell per column, in column order
// Requests (after the ID byte; a prefix is written raw where the caller gives one):
//   76 update row  prefix; table name (at most kMaxTableNameChars); password flag (0); update mode u8;
//                  has-row-ID bit; row ID u32 when set; cell count u8; the cell updates
//   77 remove row  table name; password flag (0); row ID u32
//   75 query       prefix; table name; password flag (0); column count u8 with the names; filter count
//                  u8 (this form carries none); row ID count u8 with the IDs (u32)
// Answers: 78 the table form; 79 unknown table; 80 wrong password (no body).
// Every reader checks counts against the bits left before allocating and fails whole (false) on
// anything short, too long or of an unknown type.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/NetworkKit/PeerPlugin.h"
#include "Runtime/NetworkKit/PeerTypes.h"

class BitStream;

enum class DatabaseCellType : uint8_t
{
    Numeric = 0,
    String = 1,
    Binary = 2,
    Count
};

struct DatabaseCell
{
    bool isEmpty = true;
    double numeric = 0.0;
    std::string text;
    std::vector<uint8_t> binary;

    void Clear() { *this = DatabaseCell(); }
    void Set(double value);
    void Set(const std::string& value);
    void Set(const void* data, size_t byteCount);
};

struct DatabaseCellUpdate
{
    DatabaseCell cell;
    std::string columnName;
    DatabaseCellType columnType = DatabaseCellType::Numeric;
};

struct DatabaseColumn
{
    std::string name;
    DatabaseCellType type = DatabaseCellType::Numeric;
};

struct DatabaseRow
{
    uint32_t rowID = 0;
    std::vector<DatabaseCell> cells;
};

struct DatabaseTable
{
    std::vector<DatabaseColumn> columns;
    std::vector<DatabaseRow> rows;
};

namespace LightweightDatabase
{
constexpr size_t kMaxTableNameChars = 32;
constexpr size_t kMaxColumnNameChars = 64;
constexpr size_t kMaxTextChars = 4096;
constexpr size_t kMaxBinaryBytes = 4096;
constexpr size_t kMaxColumns = 64;
constexpr size_t kMaxCellUpdates = 64;

void WriteCell(BitStream& out, const DatabaseCell& cell, DatabaseCellType type);
[[nodiscard]] bool ReadCell(BitStream& in, DatabaseCellType type, DatabaseCell& cell);
void WriteCellUpdate(BitStream& out, const DatabaseCellUpdate& update);
[[nodiscard]] bool ReadCellUpdate(BitStream& in, DatabaseCellUpdate& update);
void WriteTable(BitStream& out, const DatabaseTable& table);
[[nodiscard]] bool ReadTable(BitStream& in, DatabaseTable& table);

struct UpdateRowRequest
{
    std::string table;
    uint8_t updateMode = 1;
    bool hasRowID = false;
    uint32_t rowID = 0;
    std::vector<DatabaseCellUpdate> cells;
};

struct QueryRequest
{
    std::string table;
    std::vector<std::string> columns;
    std::vector<uint32_t> rowIDs;
};

// Readers of the requests: the stream stands after the ID byte (and after the prefix where the form has
// one). False for a request with a password, filters or anything malformed.
[[nodiscard]] bool ReadUpdateRow(BitStream& in, UpdateRowRequest& request);
[[nodiscard]] bool ReadRemoveRow(BitStream& in, std::string& table, uint32_t& rowID);
[[nodiscard]] bool ReadQuery(BitStream& in, QueryRequest& request);
}

// Sends the requests above through the peer it is attached to, reliable and ordered at high priority on
// channel 0. The prefix bytes (at most kMaxPrefixBytes) precede the table name of updates and queries.
class LightweightDatabaseClient : public PeerPlugin
{
public:
    static constexpr size_t kMaxPrefixBytes = 8;

    void SetPrefix(const uint8_t* prefix, size_t length);
    // False when detached or the message could not be sent.
    bool UpdateRow(const std::string& table, uint8_t updateMode, bool hasRowID, uint32_t rowID,
                   const DatabaseCellUpdate* cells, size_t cellCount, const SystemAddress& target);
    bool RemoveRow(const std::string& table, uint32_t rowID, const SystemAddress& target);
    bool QueryTable(const std::string& table, const SystemAddress& target);

private:
    bool SendToServer(const BitStream& message, const SystemAddress& target);

    uint8_t m_Prefix[kMaxPrefixBytes] = {};
    size_t m_PrefixLength = 0;
};
