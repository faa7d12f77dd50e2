#include "Runtime/Serialize/Blobification/OffsetPtr.h"

#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace SerializeDetail
{
    void ReportBlobAllocationFailure(CachedReader& reader, const char* what)
    {
        // One report per object: once marked, the rest of the read runs on zeros.
        if (reader.IsOutOfBounds())
            return;
        ErrorString(Format("Could not allocate a blob %s while reading: the transfer has no gaitrix allocator or it is full; the object is left incomplete", what));
        reader.SetOutOfBounds();
    }
}
