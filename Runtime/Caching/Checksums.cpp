#include "Runtime/Caching/Checksums.h"

#include <openssl/evp.h>
#include <zlib.h>

#include "Runtime/Utilities/Word.h"

// zlib's CRC-32 is this CRC, in its fastest form; it takes and gives the value before the final
// inversion, so the running state is inverted around it.
uint32_t CRCFeed(uint32_t state, const void* bytes, size_t length)
{
    return ~uint32_t(crc32_z(~state & 0xFFFFFFFFul, static_cast<const Bytef*>(bytes), length));
}

std::string GenerateHash(const void* bytes, size_t length)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (EVP_Digest(bytes, length, digest, &digestLength, EVP_sha1(), nullptr) != 1 || digestLength != 20)
        return std::string();
    return SHA1ToString(digest);
}
