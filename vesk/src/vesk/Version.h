// Small value classes: version numbers, the system's version, MIME types, MAC addresses, and a
// container of objects kept in named partitions.
#pragma once

#include <cstdint>
#include <vector>

#include "vesk/Array.h"
#include "vesk/Enum.h"
#include "vesk/Object.h"
#include "vesk/String.h"

namespace vesk {

// Four numbers, fixed at construction; printed "%d.%d.%d.%d".
class CVersion : public CObject {
public:
    CVersion(int32_t major = 0, int32_t minor = 0, int32_t build = 0, int32_t revision = 0);

    int32_t getMajor() const { return m_major; }
    int32_t getMinor() const { return m_minor; }
    int32_t getBuild() const { return m_build; }
    int32_t getRevision() const { return m_revision; }
    // Orders by major, minor, build, revision.
    int compare(const CVersion& other) const;

    String toString() const override;

protected:
    int32_t m_major;
    int32_t m_minor;
    int32_t m_build;
    int32_t m_revision;
};

// The running system's version; the service-pack text is not part of the text form.
class COSVersionInfo : public CVersion {
public:
    COSVersionInfo(int32_t major, int32_t minor, int32_t build, int32_t revision, const String& servicePack);

    String getServicePack() const { return m_servicePack; }

    // From the kernel release (uname): "6.1.0-13-amd64" gives 6.1.0.13; the service-pack text is the
    // distribution's PRETTY_NAME from /etc/os-release (empty when there is none).
    static P<COSVersionInfo> fromRunningSystem();
    // The same from given texts, so that the parsing can be checked on its own.
    static P<COSVersionInfo> fromTexts(const std::string& kernelRelease, const std::string& osRelease);

private:
    String m_servicePack;
};

class CMimeType : public CObject {
public:
    CMimeType();
    CMimeType(const String& type, const String& subtype);
    CMimeType(const CMimeType& other);

    String getType() const { return m_type; }
    String getSubtype() const { return m_subtype; }
    // Both texts empty.
    bool isEmpty() const;
    // type + "/" + subtype.
    String toString() const override;

private:
    String m_type;
    String m_subtype;
};

class CMacAddress : public CObject {
public:
    explicit CMacAddress(const uint8_t bytes[6]);
    // "00-1A-2B-3C-4D-5E", "00:1a:2b:3c:4d:5e" or "001A2B3C4D5E"; raises CException
    // "Could not parse mac address '%s'" for anything else.
    explicit CMacAddress(const String& text);

    const uint8_t* getBytes() const { return m_bytes; }
    bool equals(const CMacAddress& other) const;
    // Upper-case hex pairs separated by "-".
    String toString() const override;

    // The addresses of the system's network interfaces (loopback and all-zero addresses left out),
    // read from /sys/class/net.
    static std::vector<P<CMacAddress>> getSystemAddresses();

private:
    uint8_t m_bytes[6];
};

// Objects kept in named partitions; names compare without regard to case. The null String as name
// stands for all partitions.
class IPartitionedBucket : public virtual IBase {
public:
    virtual void add(const String& name, IBase* item) = 0;
    virtual void addAll(const String& name, IEnum* items) = 0;
    virtual bool remove(const String& name, IBase* item) = 0;
    virtual void removeAll(const String& name, IEnum* items) = 0;
    virtual bool removePartition(const String& name) = 0;
    virtual int32_t getCount(const String& name) = 0;
    virtual bool contains(const String& name, IBase* item) = 0;
    virtual P<IEnum> getEnum(const String& name) = 0;
    virtual P<IConstEnum> getConstEnum(const String& name) = 0;
    virtual bool isEmpty(const String& name) = 0;
    virtual void clear(const String& name) = 0;
    virtual void trimToSize(const String& name) = 0;
};

class CPartitionedBucket : public CObject, public virtual IPartitionedBucket {
public:
    CPartitionedBucket();
    ~CPartitionedBucket() override;

    // A null name adds nothing: an item must belong to a partition.
    void add(const String& name, IBase* item) override;
    void addAll(const String& name, IEnum* items) override;
    bool remove(const String& name, IBase* item) override;
    void removeAll(const String& name, IEnum* items) override;
    bool removePartition(const String& name) override;
    int32_t getCount(const String& name) override;
    bool contains(const String& name, IBase* item) override;
    P<IEnum> getEnum(const String& name) override;
    P<IConstEnum> getConstEnum(const String& name) override;
    bool isEmpty(const String& name) override;
    void clear(const String& name) override;
    void trimToSize(const String& name) override;

    // The partitions' names in the order they were made.
    std::vector<String> getNames() const;

private:
    struct Partition {
        String name;
        P<IArray> items;
    };
    IArray* find(const String& name) const;
    IArray* findOrCreate(const String& name);

    std::vector<Partition> m_partitions;
};

}  // namespace vesk
