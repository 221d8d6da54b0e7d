/*
 * Declares an interface for the audio context and the class that implements it, mostly as plain
 * getters and setters over private fields. Nothing here locks, so threads that share a context
 * have to synchronise their calls themselves.
 */
#pragma once
// The media context of the audio side; the video context implements the same operations.
#include <map>
#include <vector>

#include "kmf2/common/KMFContext.h"

namespace kmf2::audio {

// Adds no operations; it gives the audio context a type of its own. The virtual base keeps a
// single IKMFContext however many interfaces inherit it.
class IKMFContextAudio : public virtual common::IKMFContext {};

class CKMFContextAudio : public vesk::CObject, public virtual IKMFContextAudio {
public:
    CKMFContextAudio();

    void setMemoryManager(vesk::IMemoryManager* manager) override { m_memory = manager; }
    vesk::P<vesk::IMemoryManager> getMemoryManager() override { return m_memory; }
    void setSwitchA(bool on) override { m_switchA = on; }
    bool getSwitchA() override { return m_switchA; }
    void setSwitchB(bool on) override { m_switchB = on; }
    bool getSwitchB() override { return m_switchB; }
    vesk::P<common::IBaseDirectories> getBaseDirectories() override { return m_directories; }
    vesk::P<common::ILogManager> getLogManager() override { return m_log; }
    void setLogManager(common::ILogManager* manager) override { m_log = manager; }
    vesk::String getSetting(int32_t section, const vesk::IURI* uri) override;
    void setSetting(int32_t section, const vesk::IURI* uri, const vesk::String& text) override;
    void addPluginModule(const vesk::String& name) override { m_modules.push_back(name); }
    int32_t getPluginModuleCount() override { return int32_t(m_modules.size()); }
    vesk::String getPluginModule(int32_t index) override;
    void clearPluginModules() override { m_modules.clear(); }
    void setURISuffix(const vesk::String& suffix) override { m_suffix = suffix; }
    vesk::String getURISuffix() override { return m_suffix; }
    vesk::String stripURISuffix(const vesk::IURI* uri) override;
    bool hasFlags(int32_t flags) override;
    // Replaces the whole mask; to add a bit, combine it with getFlags() first.
    void setFlags(int64_t mask) override { m_flags = mask; }
    int64_t getFlags() override { return m_flags; }
    vesk::P<vesk::IBase> getAttachment() override { return m_attachment; }
    void setAttachment(vesk::IBase* attachment) override { m_attachment = attachment; }
    bool getSwitchC() override { return m_switchC; }
    void setSwitchC(bool on) override { m_switchC = on; }

    void serialize(vesk::IDataOutStream* out) override;
    // Appends module names and merges sections; a failed read changes nothing.
    bool deserialize(vesk::IDataInStream* in) override;

private:
    using Section = std::map<vesk::String, vesk::String, vesk::StringLess>;

    vesk::P<vesk::IMemoryManager> m_memory;
    // Created in the constructor and has no setter, unlike the log and memory managers.
    vesk::P<common::IBaseDirectories> m_directories;
    vesk::P<common::ILogManager> m_log;
    // Section number, then URI string, then text. Both maps are ordered, so equal contents are
    // serialized in the same order.
    std::map<int32_t, Section> m_settings;
    // Keeps insertion order and duplicates; getPluginModule() takes positions in this list, so
    // clearing it makes earlier indexes meaningless.
    std::vector<vesk::String> m_modules;
    vesk::P<vesk::IBase> m_attachment;
    bool m_switchB = true;
    bool m_switchA = false;
    int64_t m_flags = 0;
    bool m_switchC = false;
    // An empty suffix turns off the stripping in stripURISuffix().
    vesk::String m_suffix;
};

vesk::P<CKMFContextAudio> makeContextAudio();
vesk::P<IKMFContextAudio> createContextAudio();

}  // namespace kmf2::audio
