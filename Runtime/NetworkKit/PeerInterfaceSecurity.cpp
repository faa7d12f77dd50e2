#include "Runtime/NetworkKit/PeerInterfaceLocal.h"

#include <cstring>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include "Runtime/NetworkKit/BitStream.h"

namespace PeerWire
{
void PutAddress(uint8_t* out, const SystemAddress& a)
{
    BitStream s;
    s.Write(a);
    std::memcpy(out, s.GetData(), 6);
}

SystemAddress GetAddress(const uint8_t* in)
{
    BitStream s(in, 6);
    SystemAddress a;
    (void)s.Read(a);
    return a;
}

void PasswordMac(const std::string& password, const uint8_t* nonce, uint8_t* mac)
{
    unsigned length = kMacBytes;
    static const uint8_t kEmptyKey = 0;
    HMAC(EVP_sha256(), password.empty() ? &kEmptyKey : reinterpret_cast<const uint8_t*>(password.data()),
         static_cast<int>(password.size()), nonce, kNonceBytes, mac, &length);
}

bool DeriveKeys(const KeyPair& own, const uint8_t* otherPublic, bool weAreClient, uint8_t* sendKey, uint8_t* recvKey)
{
    EVP_PKEY* other = EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, otherPublic, kPublicKeyBytes);
    EVP_PKEY_CTX* ctx = other ? EVP_PKEY_CTX_new(own.key, nullptr) : nullptr;
    uint8_t secret[32];
    size_t length = sizeof secret;
    const bool ok = ctx && EVP_PKEY_derive_init(ctx) > 0 && EVP_PKEY_derive_set_peer(ctx, other) > 0 &&
                    EVP_PKEY_derive(ctx, secret, &length) > 0 && length == sizeof secret;
    EVP_PKEY_CTX_free(ctx);
    EVP_PKEY_free(other);
    if (!ok)
        return false;
    const uint8_t* clientPublic = weAreClient ? own.publicKey : otherPublic;
    const uint8_t* serverPublic = weAreClient ? otherPublic : own.publicKey;
    for (int direction = 0; direction < 2; ++direction)
    {
        uint8_t input[32 + 3 + 2 * kPublicKeyBytes];
        std::memcpy(input, secret, 32);
        std::memcpy(input + 32, direction == 0 ? "c2s" : "s2c", 3);
        std::memcpy(input + 35, clientPublic, kPublicKeyBytes);
        std::memcpy(input + 35 + kPublicKeyBytes, serverPublic, kPublicKeyBytes);
        uint8_t* out = (direction == 0) == weAreClient ? sendKey : recvKey;
        SHA256(input, sizeof input, out);
    }
    OPENSSL_cleanse(secret, sizeof secret);
    return true;
}

KeyPair::~KeyPair() { EVP_PKEY_free(key); }

bool KeyPair::Generate()
{
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_X25519, nullptr);
    size_t length = kPublicKeyBytes;
    const bool ok = ctx && EVP_PKEY_keygen_init(ctx) > 0 && EVP_PKEY_keygen(ctx, &key) > 0 &&
                    EVP_PKEY_get_raw_public_key(key, publicKey, &length) > 0 && length == kPublicKeyBytes;
    EVP_PKEY_CTX_free(ctx);
    return ok;
}

namespace
{
void CounterNonce(uint64_t counter, uint8_t* nonce)
{
    std::memset(nonce, 0, 4);
    PutU64(nonce + 4, counter);
}
}

bool Seal(const uint8_t* key, uint64_t counter, const uint8_t* data, size_t length, std::vector<uint8_t>& out)
{
    out.resize(length + kSealedOverhead);
    PutU64(out.data(), counter);
    uint8_t nonce[12];
    CounterNonce(counter, nonce);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int written = 0, final = 0;
    const bool ok = ctx && EVP_EncryptInit_ex(ctx, EVP_chacha20_poly1305(), nullptr, key, nonce) > 0 &&
                    EVP_EncryptUpdate(ctx, out.data() + 8, &written, data, static_cast<int>(length)) > 0 &&
                    EVP_EncryptFinal_ex(ctx, out.data() + 8 + written, &final) > 0 &&
                    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_GET_TAG, kTagBytes, out.data() + 8 + length) > 0;
    EVP_CIPHER_CTX_free(ctx);
    return ok;
}

bool Open(const uint8_t* key, const uint8_t* sealed, size_t length, std::vector<uint8_t>& out)
{
    if (length < kSealedOverhead + 1)
        return false;
    const size_t plain = length - kSealedOverhead;
    out.resize(plain);
    uint8_t nonce[12];
    CounterNonce(GetU64(sealed), nonce);
    uint8_t tag[kTagBytes];
    std::memcpy(tag, sealed + 8 + plain, kTagBytes);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int written = 0, final = 0;
    const bool ok = ctx && EVP_DecryptInit_ex(ctx, EVP_chacha20_poly1305(), nullptr, key, nonce) > 0 &&
                    EVP_DecryptUpdate(ctx, out.data(), &written, sealed + 8, static_cast<int>(plain)) > 0 &&
                    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_SET_TAG, kTagBytes, tag) > 0 &&
                    EVP_DecryptFinal_ex(ctx, out.data() + written, &final) > 0;
    EVP_CIPHER_CTX_free(ctx);
    return ok;
}
}
