// The token cache of the program: per user in the registry store, the token sealed with AES-256-GCM under
// a random key that the desktop's Secret Service keeps for the user.
#pragma once

#include <string>

#include "oauth2/OAuth2.h"

namespace oauth2 {

class CAesGcmProtector : public vesk::CObject, public virtual ITokenProtector {
public:
    // key: 32 bytes.
    explicit CAesGcmProtector(std::string key);
    ~CAesGcmProtector() override;
    // A fresh 12-byte nonce, then the cipher text, then the 16-byte tag.
    std::string protect(const std::string& plain) override;
    bool unprotect(const std::string& sealed, std::string& plain) override;

private:
    std::string m_key;
};

// Null when no Secret Service answers (no session bus, no keyring): the token then stays in memory.
vesk::P<ITokenProtector> createUserTokenProtector();

// The cache of a client's store key in the user's registry store.
vesk::P<vesk::IValueStore> openTokenCache(const vesk::String& storeKey);

// The sign-in browser, the token cache and its protection for the program's sign-ins.
SOAuthEnvironment makeUserEnvironment(intptr_t parentHandle);

}  // namespace oauth2
