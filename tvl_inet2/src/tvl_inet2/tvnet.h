/* The internet/update library: menus and links from the product file, problem reports as one zip in
   a multipart POST over verified HTTPS. Texts are zero-terminated UTF-16 (char16_t); returned texts are
   freed with tvnet_FreeWideString, the link address (UTF-8) with tvnet_FreeString. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*tvnet_CloseCallback)(void* context);

/* Status codes of the operations that act. */
enum {
    TVNET_OK = 0,
    TVNET_CLOSE_APPLICATION = 1,
    TVNET_UPLOAD_FAILED = 1,
    TVNET_FAILED = 7,
    TVNET_SUPPORT_AVAILABLE = 8
};

/* Registry roots as the program names them. */
#define TVNET_HKEY_CURRENT_USER ((uintptr_t)0x80000001u)
#define TVNET_HKEY_LOCAL_MACHINE ((uintptr_t)0x80000002u)

int32_t tvnet_Init(int32_t value);
void tvnet_Destroy(void);
void tvnet_Shutdown(int32_t value);
void tvnet_SetBaseFolder(const char16_t* folder);
void tvnet_SetRegistryKey(uintptr_t root, const char16_t* key);
void tvnet_SetUserRegistryKey(uintptr_t root, const char16_t* key);
int32_t tvnet_SetProductFile(const char16_t* path);
void tvnet_SetProductID(const char16_t* id);
void tvnet_SetProductName(const char16_t* name);
void tvnet_SetProductVersion(const char16_t* version);
void tvnet_SetProductVersionState(int32_t state);
void tvnet_SetProductLang(const char16_t* language);
void tvnet_SetOption(int32_t option, int32_t value);
void tvnet_SetOnCloseApplicationCallback(tvnet_CloseCallback callback, void* context);

int32_t tvnet_GetMenuItemsCount(int32_t menu);
int32_t tvnet_GetMenuItemsID(int32_t menu, int32_t index);
char16_t* tvnet_GetMenuItemsText(int32_t menu, int32_t index);
char16_t* tvnet_GetMenuItemsImagePNG(int32_t menu, int32_t index);
char16_t* tvnet_GetMenuItemsTextByMenuID(int32_t id);
int32_t tvnet_ProcessMenuItem(uint32_t parent, int32_t id);

int32_t tvnet_ChannelsGetCount(void);
char16_t* tvnet_ChannelsGetID(int32_t index);
char16_t* tvnet_ChannelsGetName(const char16_t* id);
char16_t* tvnet_ChannelsGetDescription(const char16_t* id);
char16_t* tvnet_ChannelsGetHint(const char16_t* id);
int32_t tvnet_ChannelsGetEnabled(const char16_t* id);
int32_t tvnet_ChannelsSettingsAllowed(const char16_t* id);
void tvnet_ChannelsEnable(const char16_t* id, int32_t enabled);
int32_t tvnet_GetInAppMessageCount(void);
int32_t tvnet_GetInAppMessageType(int32_t index);
char16_t* tvnet_GetInAppMessageText(int32_t index);
int32_t tvnet_ProcessInAppMessage(uint32_t parent, int32_t index);
char16_t* tvnet_GetProductDisplayVersion(const char16_t* version);
int32_t tvnet_LanguageSupportIsEnabled(void);

char* tvnet_MakeLinkTargetURL(const char16_t* target, const char16_t* productId, const char16_t* version,
                              const char16_t* parameter, const char16_t* language, const char16_t* extra);

void tvnet_ProblemReportClearFiles(void);
void tvnet_ProblemReportAddFile(const char16_t* path);
int32_t tvnet_ProblemReportSend(uint32_t parent);
int32_t tvnet_CanContactSupport(uint32_t parent);

/* The problem report's endpoint and the CA file that verifies it, in place of the product file's and
   the system's (the program passes its settings). */
void tvnet_SetProblemReportEndpoint(const char16_t* address, const char16_t* caFile);

void tvnet_FreeString(char* text);
void tvnet_FreeWideString(char16_t* text);

#ifdef __cplusplus
}
#endif
