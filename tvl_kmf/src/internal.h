// Object records behind the tvl_kmf handles.
#pragma once

#define TVL_KMF_BUILDING 1
#include "tvl_kmf/kmf.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// Shared state behind a context handle. The count starts at 1 for the creator and each KMFValue
// adds one, so the record can outlive kmf_destroy until its last object is gone.
struct KMFContext {
    std::atomic<long> refs{1};
    // One code for the whole context, not one per thread: a later error from any thread replaces
    // it.
    std::atomic<int> lastError{0};
    std::atomic<int64_t> nextNodeId{1};
    std::mutex mutex;  // guards plugins and modules
    std::vector<KMFPlugin*> plugins;
    std::vector<std::pair<std::string, void*>> modules;  // real path, dlopen handle
    // Read and written under the mutex. Once set, no plug-in or module can be added.
    bool destroyed = false;
};

namespace kmf {
void contextRetain(KMFContext* context);
void contextRelease(KMFContext* context);
void setError(KMFContext* context, int code);
}  // namespace kmf

// Common base of the handle types: a reference count, the owning context and a type tag. Copying
// is disabled because a copied count would not match the real number of holders; clone makes a
// separate object instead.
struct KMFValue {
    KMFValue(KMFContext* c, KMFValueType t) : context(c), type(t) { kmf::contextRetain(c); }
    KMFValue(const KMFValue&) = delete;
    KMFValue& operator=(const KMFValue&) = delete;
    // Virtual, so that deleting through a KMFValue pointer runs the destructor of the real type.
    virtual ~KMFValue() = default;
    // Deep copy; null for kinds that cannot be copied.
    virtual KMFValue* clone() const { return nullptr; }

    // Starts at 1, and that reference belongs to whoever created the object.
    std::atomic<long> refs{1};
    KMFContext* context;
    KMFValueType type;
};

namespace kmf {
// Holds one reference and drops it at scope end.
template <class T>
class Ref {
public:
    Ref() = default;
    // Adopts the pointer without adding a reference. To hold something borrowed, call kmf::retain
    // on it as well, or the count ends up one too low.
    explicit Ref(T* p) : p_(p) {}
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    // Empties the source, so the reference is dropped once and not by both objects.
    Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ~Ref() { reset(); }
    void reset(T* p = nullptr)
    {
        // Drops the reference held so far and then takes over the one that comes with p.
        if (p_) kmf_release(p_);
        p_ = p;
    }
    T* get() const { return p_; }
    // Gives the reference to the caller without dropping it; the Ref is empty afterwards.
    T* release() { return std::exchange(p_, nullptr); }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

inline void retain(const KMFValue* v)
{
    // The cast lets getters that take const objects hand out references, because the count is
    // bookkeeping and not part of the value. Null is ignored.
    if (v) const_cast<KMFValue*>(v)->refs.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace kmf

struct KMFIntValue : KMFValue {
    KMFIntValue(KMFContext* c, int64_t v) : KMFValue(c, KMF_VALUE_INT), value(v) {}
    // The copy has its own count of 1 and, through the base constructor, its own hold on the
    // context.
    KMFValue* clone() const override { return new KMFIntValue(context, value); }
    int64_t value;
};

struct KMFDoubleValue : KMFValue {
    KMFDoubleValue(KMFContext* c, double v) : KMFValue(c, KMF_VALUE_DOUBLE), value(v) {}
    KMFValue* clone() const override { return new KMFDoubleValue(context, value); }
    double value;
};

struct KMFFractionValue : KMFValue {
    KMFFractionValue(KMFContext* c, int64_t w, int64_t n, int64_t d)
        : KMFValue(c, KMF_VALUE_FRACTION), whole(w), numerator(n), denominator(d)
    {
    }
    KMFValue* clone() const override { return new KMFFractionValue(context, whole, numerator, denominator); }
    // Stored as given, neither reduced nor checked, so a zero denominator is possible at this
    // level.
    int64_t whole, numerator, denominator;
};

struct KMFString : KMFValue {
    KMFString(KMFContext* c, std::string t) : KMFValue(c, KMF_VALUE_STRING), text(std::move(t)) {}
    KMFValue* clone() const override { return new KMFString(context, text); }
    std::string text;
};

struct KMFDataValue : KMFValue {
    KMFDataValue(KMFContext* c, std::vector<unsigned char> b) : KMFValue(c, KMF_VALUE_DATA), bytes(std::move(b)) {}
    KMFValue* clone() const override { return new KMFDataValue(context, bytes); }
    std::vector<unsigned char> bytes;
};

struct KMFTable : KMFValue {
    explicit KMFTable(KMFContext* c) : KMFValue(c, KMF_VALUE_TABLE) {}
    ~KMFTable() override;
    KMFValue* clone() const override;
    int find(const char* key) const;
    // Takes over the reference to v.
    bool put(const char* key, KMFValue* v);
    // Each value pointer is a reference owned by the table.
    std::vector<std::pair<std::string, KMFValue*>> entries;
};

struct KMFList : KMFValue {
    explicit KMFList(KMFContext* c) : KMFValue(c, KMF_VALUE_LIST) {}
    ~KMFList() override;
    KMFValue* clone() const override;
    std::deque<KMFValue*> entries;
    int maxEntries = 0;
};

struct KMFPlugin : KMFValue {
    KMFPlugin(KMFContext* c, std::string n) : KMFValue(c, KMF_VALUE_PLUGIN), name(std::move(n)) {}
    ~KMFPlugin() override;
    std::string name;
    KMFList* extensions = nullptr;
    // Null until set; kmf_graphDirectCreateNode reports KMF_ERROR_NOT_FOUND for a plug-in without
    // it.
    KMFCreateNodeFunc createNode = nullptr;
};

struct KMFGraph : KMFValue {
    explicit KMFGraph(KMFContext* c) : KMFValue(c, KMF_VALUE_GRAPH) {}
    ~KMFGraph() override;
    std::vector<KMFNode*> nodes;  // owned references, in the order added
};

// A unit of work in a graph. It owns its ports while each port counts the node, a cycle that only
// teardown breaks.
struct KMFNode : KMFValue {
    KMFNode(KMFContext* c, std::string n, int64_t i) : KMFValue(c, KMF_VALUE_NODE), name(std::move(n)), id(i) {}
    ~KMFNode() override;
    void teardown();
    bool runnable() const;

    std::string name;
    int64_t id;
    // Counting the graph here would create a second cycle, and a graph with nodes would never be
    // destroyed.
    KMFGraph* graph = nullptr;  // not counted; cleared at teardown
    void* userData = nullptr;
    KMFNodeDestroyFunc destroyFunc = nullptr;
    KMFNodeWorkFunc workFunc = nullptr;
    KMFNodeCommandFunc commandFunc = nullptr;
    // While set, the scheduler passes over the node.
    bool finishedForNow = false;
    bool tornDown = false;
    std::vector<KMFPort*> ports;  // owned references
};

struct KMFPort : KMFValue {
    KMFPort(KMFContext* c, KMFNode* n, int d, std::string nm)
        : KMFValue(c, KMF_VALUE_PORT), node(n), direction(d), name(std::move(nm))
    {
        // Keeps the node record valid for as long as anyone holds the port, even after the graph
        // is gone.
        kmf::retain(n);
    }
    ~KMFPort() override;
    void disconnectAll();

    KMFNode* node;  // counted; the node lets its ports go at teardown
    int direction;
    std::string name;
    void* userData = nullptr;
    KMFValue* description = nullptr;
    int minConnections = 0;
    // -1 means no limit; 0 would refuse any connection.
    int maxConnections = -1;
    KMFPortOnConnectFunc onConnect = nullptr;
    std::vector<KMFPortConnector*> connectors;  // owned references
};

// One end of a connection. Connectors are made in pairs that point at each other, one listed by
// each port, with a single queue between them.
struct KMFPortConnector : KMFValue {
    KMFPortConnector(KMFContext* c, KMFPort* p, KMFList* q) : KMFValue(c, KMF_VALUE_CONNECTOR), port(p), queue(q)
    {
        kmf::retain(p);
        kmf::retain(q);
    }
    ~KMFPortConnector() override;

    KMFPort* port;                       // counted
    // If both ends counted each other, neither would ever be freed.
    KMFPortConnector* partner = nullptr;  // not counted; cleared when either end goes
    KMFList* queue;                       // counted, shared with the partner
    void* userData = nullptr;
    KMFConnectorWorkFunc workFunc = nullptr;
};
