// The media framework client (kmf2): plug-in modules and their handler, slave processes and their
// remote calls, sources, formats, pictures and audio chunks. Every part of it is handed an IKMFContext.
//
#pragma once
// The bundle of services and settings that every part of the media client receives.
#include <cstdint>

#include "kmf2/common/LogManager.h"
#include "vesk/DataStream.h"
#include "vesk/MemoryManager.h"
#include "vesk/Object.h"
#include "vesk/String.h"
#include "vesk/URI.h"

namespace kmf2::common {

class IKMFContext : public virtual vesk::IBase, public virtual vesk::ISerializable {
public:
    virtual void setMemoryManager(vesk::IMemoryManager* manager) = 0;
    virtual vesk::P<vesk::IMemoryManager> getMemoryManager() = 0;
    // Switch A turns on the prefetching of encapsulated sources.
    virtual void setSwitchA(bool on) = 0;
    virtual bool getSwitchA() = 0;
    virtual void setSwitchB(bool on) = 0;
    virtual bool getSwitchB() = 0;
    virtual vesk::P<IBaseDirectories> getBaseDirectories() = 0;
    virtual vesk::P<ILogManager> getLogManager() = 0;
    virtual void setLogManager(ILogManager* manager) = 0;
    // The null String when the section or the URI has no text.
    virtual vesk::String getSetting(int32_t section, const vesk::IURI* uri) = 0;
    virtual void setSetting(int32_t section, const vesk::IURI* uri, const vesk::String& text) = 0;
    virtual void addPluginModule(const vesk::String& name) = 0;
    virtual int32_t getPluginModuleCount() = 0;
    // The null String outside the list.
    virtual vesk::String getPluginModule(int32_t index) = 0;
    virtual void clearPluginModules() = 0;
    virtual void setURISuffix(const vesk::String& suffix) = 0;
    virtual vesk::String getURISuffix() = 0;
    // The decoded extension of the URI's file name, dot included, without the URI suffix.
    virtual vesk::String stripURISuffix(const vesk::IURI* uri) = 0;
    // Every bit of the sign-extended flags is set in the mask.
    virtual bool hasFlags(int32_t flags) = 0;
    virtual void setFlags(int64_t mask) = 0;
    virtual int64_t getFlags() = 0;
    virtual vesk::P<vesk::IBase> getAttachment() = 0;
    virtual void setAttachment(vesk::IBase* attachment) = 0;
    virtual bool getSwitchC() = 0;
    virtual void setSwitchC(bool on) = 0;
};

}  // namespace kmf2::common
