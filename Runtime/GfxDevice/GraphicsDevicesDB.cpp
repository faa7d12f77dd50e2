#include "Runtime/GfxDevice/GraphicsDevicesDB.h"

namespace
{
struct FillrateDeviceRow
{
    int deviceID;          // 0 ends a vendor's list
    const char* name;      // for people reading the table; the lookup does not use it
    int fillrate;
};

struct FillrateVendor
{
    int vendorID;
    const FillrateDeviceRow* devices;
};

const FillrateDeviceRow kFillrateATI[] = {
    {0x6799, "Radeon HD 7990", 40000},
    {0, nullptr, 0},
};
const FillrateDeviceRow kFillrateNVIDIA[] = {
    {0x1188, "GeForce GTX 690", 45000},
    {0x084a, "nForce 730a", -1},
    {0, nullptr, 0},
};
const FillrateDeviceRow kFillrateIntel[] = {
    {0x0166, "IvyBridge", 3600},
    {0x1132, "I815", 150},
    {0, nullptr, 0},
};
const FillrateDeviceRow kFillrateSiS[] = {
    {0x6330, "Mirage", 268},
    {0, nullptr, 0},
};
const FillrateDeviceRow kFillrateVIA[] = {
    {0x3371, "Chrome9", 502},
    {0, nullptr, 0},
};
const FillrateDeviceRow kFillrateVMware[] = {
    {0x0405, "Software", 1000},
    {0, nullptr, 0},
};

const FillrateVendor kFillrateVendors[] = {
    {0x1002, kFillrateATI},
    {0x10de, kFillrateNVIDIA},
    {0x8086, kFillrateIntel},
    {0x1039, kFillrateSiS},
    {0x1106, kFillrateVIA},
    {0x15ad, kFillrateVMware},
};
static_assert(sizeof(kFillrateVendors) / sizeof(kFillrateVendors[0]) == 6, "six vendors, in table order");
} // namespace

int GetGraphicsPixelFillrate(int vendorID, int deviceID)
{
    for (const FillrateVendor& vendor : kFillrateVendors)
    {
        if (vendor.vendorID != vendorID)
            continue;
        for (const FillrateDeviceRow* row = vendor.devices; row->deviceID != 0; ++row)
            if (row->deviceID == deviceID)
                return row->fillrate;
    }
    return -1;
}
