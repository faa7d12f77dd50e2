#include "Runtime/NetworkKit/LightweightDatabase.h"

#include <algorithm>
#include <cstring>

#include "Runtime/NetworkKit/BitStream.h"
#include "Runtime/NetworkKit/PeerInterface.h"
#include "Runtime/NetworkKit/StringCompressor.h"

void DatabaseCell::Set(double value)
{
    Clear();
    isEmpty = false;
    numeric = value;
}

void DatabaseCell::Set(const std::string& value)
{
    Clear();
    isEmpty = false;
    text = value;
}

void DatabaseCell::Set(const void* data, size_t byteCount)
{
    Clear();
    isEmpty = false;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    binary.assign(bytes, bytes + byteCount);
}

namespace LightweightDatabase
{
namespace
{
    bool ReadText(BitStream& in, size_t maxChars, std::string& out)
    {
        std::vector<char> buffer(maxChars + 1);
        if (!StringCompressor::DecodeString(buffer.data(), buffer.size(), in))
            return false;
        out = buffer.data();
        return true;
    }

    bool ReadType(BitStream& in, DatabaseCellType& type)
    {
        uint8_t value = 0;
        if (!in.Read(value) || value >= uint8_t(DatabaseCellType::Count))
            return false;
        type = DatabaseCellType(value);
        return true;
    }
}

void WriteCell(BitStream& out, const DatabaseCell& cell, DatabaseCellType type)
{
    out.WriteBit(!cell.isEmpty);
    if (cell.isEmpty)
        return;
    switch (type)
    {
        case DatabaseCellType::Numeric: out.Write(cell.numeric); break;
        case DatabaseCellType::String: StringCompressor::EncodeString(cell.text.c_str(), kMaxTextChars + 1, out); break;
        case DatabaseCellType::Binary:
        {
            const size_t count = std::min(cell.binary.size(), kMaxBinaryBytes);
            out.Write(uint32_t(count));
            out.WriteBytes(cell.binary.data(), count);
            break;
        }
        default: break;
    }
}

bool ReadCell(BitStream& in, DatabaseCellType type, DatabaseCell& cell)
{
    cell.Clear();
    bool hasValue = false;
    if (!in.ReadBit(hasValue))
        return false;
    if (!hasValue)
        return true;
    switch (type)
    {
        case DatabaseCellType::Numeric:
        {
            double value = 0.0;
            if (!in.Read(value))
                return false;
            cell.Set(value);
            return true;
        }
        case DatabaseCellType::String:
        {
            std::string text;
            if (!ReadText(in, kMaxTextChars, text))
                return false;
            cell.Set(text);
            return true;
        }
        case DatabaseCellType::Binary:
        {
            uint32_t count = 0;
            if (!in.Read(count) || count > kMaxBinaryBytes || size_t(count) * 8 > in.GetNumberOfUnreadBits())
                return false;
            std::vector<uint8_t> bytes(count);
            if (!in.ReadBytes(bytes.data(), count))
                return false;
            cell.Set(bytes.data(), bytes.size());
            return true;
        }
        default: return false;
    }
}

void WriteCellUpdate(BitStream& out, const DatabaseCellUpdate& update)
{
    StringCompressor::EncodeString(update.columnName.c_str(), kMaxColumnNameChars + 1, out);
    out.Write(uint8_t(update.columnType));
    WriteCell(out, update.cell, update.columnType);
}

bool ReadCellUpdate(BitStream& in, DatabaseCellUpdate& update)
{
    return ReadText(in, kMaxColumnNameChars, update.columnName) && ReadType(in, update.columnType) &&
           ReadCell(in, update.columnType, update.cell);
}

void WriteTable(BitStream& out, const DatabaseTable& table)
{
    const size_t columns = std::min(table.columns.size(), kMaxColumns);
    out.Write(uint16_t(columns));
    for (size_t c = 0; c < columns; ++c)
    {
        StringCompressor::EncodeString(table.columns[c].name.c_str(), kMaxColumnNameChars + 1, out);
        out.Write(uint8_t(table.columns[c].type));
    }
    out.Write(uint32_t(table.rows.size()));
    static const DatabaseCell kEmpty;
    for (const DatabaseRow& row : table.rows)
    {
        out.Write(row.rowID);
        for (size_t c = 0; c < columns; ++c)
            WriteCell(out, c < row.cells.size() ? row.cells[c] : kEmpty, table.columns[c].type);
    }
}

bool ReadTable(BitStream& in, DatabaseTable& table)
{
    table = DatabaseTable();
    uint16_t columnCount = 0;
    if (!in.Read(columnCount) || columnCount > kMaxColumns)
        return false;
    table.columns.resize(columnCount);
    for (DatabaseColumn& column : table.columns)
        if (!ReadText(in, kMaxColumnNameChars, column.name) || !ReadType(in, column.type))
            return false;
    // A row takes at least its ID and one bit per cell.
    const size_t rowBits = 32 + columnCount;
    uint32_t rowCount = 0;
    if (!in.Read(rowCount) || size_t(rowCount) > in.GetNumberOfUnreadBits() / rowBits)
        return false;
    table.rows.resize(rowCount);
    for (DatabaseRow& row : table.rows)
    {
        if (!in.Read(row.rowID))
            return false;
        row.cells.resize(columnCount);
        for (size_t c = 0; c < columnCount; ++c)
            if (!ReadCell(in, table.columns[c].type, row.cells[c]))
                return false;
    }
    return true;
}

bool ReadUpdateRow(BitStream& in, UpdateRowRequest& request)
{
    bool hasPassword = true;
    uint8_t cellCount = 0;
    if (!ReadText(in, kMaxTableNameChars, request.table) || !in.ReadBit(hasPassword) || hasPassword ||
        !in.Read(request.updateMode) || !in.ReadBit(request.hasRowID))
        return false;
    if (request.hasRowID && !in.Read(request.rowID))
        return false;
    if (!in.Read(cellCount) || cellCount > kMaxCellUpdates)
        return false;
    request.cells.resize(cellCount);
    for (DatabaseCellUpdate& cell : request.cells)
        if (!ReadCellUpdate(in, cell))
            return false;
    return true;
}

bool ReadRemoveRow(BitStream& in, std::string& table, uint32_t& rowID)
{
    bool hasPassword = true;
    return ReadText(in, kMaxTableNameChars, table) && in.ReadBit(hasPassword) && !hasPassword && in.Read(rowID);
}

bool ReadQuery(BitStream& in, QueryRequest& request)
{
    bool hasPassword = true;
    uint8_t columnCount = 0, filterCount = 0, rowCount = 0;
    if (!ReadText(in, kMaxTableNameChars, request.table) || !in.ReadBit(hasPassword) || hasPassword ||
        !in.Read(columnCount) || columnCount > kMaxColumns)
        return false;
    request.columns.resize(columnCount);
    for (std::string& column : request.columns)
        if (!ReadText(in, kMaxColumnNameChars, column))
            return false;
    if (!in.Read(filterCount) || filterCount != 0 || !in.Read(rowCount))
        return false;
    request.rowIDs.resize(rowCount);
    for (uint32_t& id : request.rowIDs)
        if (!in.Read(id))
            return false;
    return true;
}
}

void LightweightDatabaseClient::SetPrefix(const uint8_t* prefix, size_t length)
{
    m_PrefixLength = prefix ? std::min(length, kMaxPrefixBytes) : 0;
    if (m_PrefixLength)
        std::memcpy(m_Prefix, prefix, m_PrefixLength);
}

bool LightweightDatabaseClient::SendToServer(const BitStream& message, const SystemAddress& target)
{
    PeerInterface* peer = GetPeer();
    return peer && peer->Send(&message, HIGH_PRIORITY, RELIABLE_ORDERED, 0, target, false);
}

bool LightweightDatabaseClient::UpdateRow(const std::string& table, uint8_t updateMode, bool hasRowID, uint32_t rowID,
                                          const DatabaseCellUpdate* cells, size_t cellCount, const SystemAddress& target)
{
    using namespace LightweightDatabase;
    BitStream message;
    message.Write(uint8_t(kIDDatabaseUpdateRow));
    message.WriteBytes(m_Prefix, m_PrefixLength);
    StringCompressor::EncodeString(table.c_str(), kMaxTableNameChars + 1, message);
    message.WriteBit(false);
    message.Write(updateMode);
    message.WriteBit(hasRowID);
    if (hasRowID)
        message.Write(rowID);
    cellCount = cells ? std::min(cellCount, kMaxCellUpdates) : 0;
    message.Write(uint8_t(cellCount));
    for (size_t i = 0; i < cellCount; ++i)
        WriteCellUpdate(message, cells[i]);
    return SendToServer(message, target);
}

bool LightweightDatabaseClient::RemoveRow(const std::string& table, uint32_t rowID, const SystemAddress& target)
{
    BitStream message;
    message.Write(uint8_t(kIDDatabaseRemoveRow));
    StringCompressor::EncodeString(table.c_str(), LightweightDatabase::kMaxTableNameChars + 1, message);
    message.WriteBit(false);
    message.Write(rowID);
    return SendToServer(message, target);
}

bool LightweightDatabaseClient::QueryTable(const std::string& table, const SystemAddress& target)
{
    BitStream message;
    message.Write(uint8_t(kIDDatabaseQueryRequest));
    message.WriteBytes(m_Prefix, m_PrefixLength);
    StringCompressor::EncodeString(table.c_str(), LightweightDatabase::kMaxTableNameChars + 1, message);
    message.WriteBit(false);
    message.Write(uint8_t(0));
    message.Write(uint8_t(0));
    message.Write(uint8_t(0));
    return SendToServer(message, target);
}
