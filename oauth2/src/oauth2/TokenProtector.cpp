/*
 * Seals and opens the cached access token, keeps the key for it in the desktop keyring, and puts
 * protector, cache and browser together for a sign-in. makeUserEnvironment creates the protector
 * at once but hands over the cache as a function, which takes the client's store key. The key is
 * read from the keyring, or made and saved there, before a protector exists, so that a later run
 * can open what this one seals. A keyring failure ends in a null protector, while a failed sealing
 * throws.
 */
#include "oauth2/TokenProtector.h"

#include <libsecret/secret.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "oauth2/BrowserSignIn.h"
#include "vesk/Base64.h"
#include "vesk/GlobalObjFactory.h"
#include "vesk/MemoryBlock.h"

namespace oauth2 {

namespace {

const size_t kKeySize = 32, kNonceSize = 12, kTagSize = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const SecretSchema* keySchema() {
    // The entry with the null name ends the attribute list. Lookup and store share this schema and
    // the same purpose value; changing either would miss the key already saved and lead to a new
    // one.
    static const SecretSchema schema = {
        "org.frameloom.TokenKey", SECRET_SCHEMA_NONE, {{"purpose", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

const char* const kPurpose = "oauth2-token-cache";

// libsecret would start a bus of its own through X11 when none runs; a session without one has no keyring.
bool haveSessionBus() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return true;
    // Without the variable the bus may still listen in the runtime folder, for instance at
    // /run/user/1000/bus; a plain file of that name does not count.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    struct stat info;
    return stat((std::string(runtime) + "/bus").c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

std::string decoded(const char* text) {
    vesk::P<vesk::IMemoryBlock> block = vesk::decodeBase64(text, int32_t(std::char_traits<char>::length(text)));
    // Text that does not decode gives an empty key, which the caller's size check treats like a
    // missing one.
    if (!block || block->getSize() <= 0) return std::string();
    return std::string(reinterpret_cast<const char*>(block->getData()), size_t(block->getSize()));
}

}  // namespace

CAesGcmProtector::CAesGcmProtector(std::string key) : m_key(std::move(key)) {
    if (m_key.size() != kKeySize) throw COAuthException(vesk::String("the token key has the wrong size"));
}

CAesGcmProtector::~CAesGcmProtector() { OPENSSL_cleanse(m_key.data(), m_key.size()); }

std::string CAesGcmProtector::protect(const std::string& plain) {
    std::string sealed(kNonceSize + plain.size() + kTagSize, '\0');
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int length = 0;
    // The nonce is drawn straight into the front of the result and is used from there as the IV,
    // whose length has to be set before the IV itself. GCM output is as long as its input, so 14
    // bytes of text take offsets 12 to 25 and the tag 26 to 41. The tag can be read only after the
    // final call.
    if (!context || RAND_bytes(out, int(kNonceSize)) != 1 ||
        EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, int(kNonceSize), nullptr) != 1 ||
        EVP_EncryptInit_ex(context.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(m_key.data()),
                           out) != 1 ||
        EVP_EncryptUpdate(context.get(), out + kNonceSize, &length,
                          reinterpret_cast<const unsigned char*>(plain.data()), int(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), out + kNonceSize + length, &length) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, int(kTagSize), out + kNonceSize + plain.size()) != 1)
        throw COAuthException(vesk::String("the token could not be sealed"));
    return sealed;
}

bool CAesGcmProtector::unprotect(const std::string& sealed, std::string& plain) {
    // Exactly 28 bytes, nonce and tag alone, stand for an empty text. The check also keeps the
    // subtraction below from wrapping.
    if (sealed.size() < kNonceSize + kTagSize) return false;
    const auto* in = reinterpret_cast<const unsigned char*>(sealed.data());
    const size_t size = sealed.size() - kNonceSize - kTagSize;
    std::string text(size, '\0');
    auto* out = reinterpret_cast<unsigned char*>(text.data());
    CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int length = 0;
    std::string tag = sealed.substr(kNonceSize + size);
    // The final call compares the tag, which therefore has to be set before it. Until that
    // succeeds the decrypted bytes are unverified and stay in the local text, so on failure plain
    // keeps its old value.
    if (!context || EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, int(kNonceSize), nullptr) != 1 ||
        EVP_DecryptInit_ex(context.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(m_key.data()),
                           in) != 1 ||
        EVP_DecryptUpdate(context.get(), out, &length, in + kNonceSize, int(size)) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, int(kTagSize), tag.data()) != 1 ||
        EVP_DecryptFinal_ex(context.get(), out + length, &length) != 1)
        return false;
    plain = std::move(text);
    return true;
}

vesk::P<ITokenProtector> createUserTokenProtector() {
    if (!haveSessionBus()) return nullptr;
    GError* error = nullptr;
    gchar* stored = secret_password_lookup_sync(keySchema(), nullptr, &error, "purpose", kPurpose, nullptr);
    if (error) {
        g_error_free(error);
        return nullptr;
    }
    std::string key;
    if (stored) {
        key = decoded(stored);
        secret_password_free(stored);
    }
    // A missing entry, undecodable text and a key of another length all lead to a new key; tokens
    // sealed under a former key then no longer open.
    if (key.size() != kKeySize) {
        key.assign(kKeySize, '\0');
        if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), int(kKeySize)) != 1) return nullptr;
        std::string text = vesk::encodeBase64(key.data(), int32_t(key.size())).toStdString();
        const gboolean saved = secret_password_store_sync(keySchema(), SECRET_COLLECTION_DEFAULT, "Frameloom sign-in",
                                                          text.c_str(), nullptr, &error, "purpose", kPurpose, nullptr);
        OPENSSL_cleanse(text.data(), text.size());
        if (error) g_error_free(error);
        // A key that was not saved would be gone with the process, and no later run could open its
        // tokens.
        if (!saved) return nullptr;
    }
    return vesk::create<CAesGcmProtector>(std::move(key));
}

vesk::P<vesk::IValueStore> openTokenCache(const vesk::String& storeKey) {
    vesk::P<vesk::IValueStoreManager> stores = vesk::getGlobal<vesk::IValueStoreManager>();
    if (!stores) return nullptr;
    vesk::CURI uri(vesk::String::fromStdString(
        "registry:HKEY_CURRENT_USER/Software/Tervalon/common/{C00D92AB-3790-4A50-9FDB-1431322AA54A}/" +
        storeKey.toStdString()));
    return stores->createValueStore(uri, 3);
}

SOAuthEnvironment makeUserEnvironment(intptr_t parentHandle) {
    SOAuthEnvironment environment;
    environment.browser = vesk::create<CBrowserSignIn>(parentHandle);
    environment.protector = createUserTokenProtector();
    environment.openCache = openTokenCache;
    return environment;
}

}  // namespace oauth2
