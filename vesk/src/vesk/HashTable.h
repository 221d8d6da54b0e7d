// The chained hash table of the foundation. It does not lock; its owners do.
#pragma once

#include <cstdint>
#include <new>
#include <utility>

#include "vesk/Object.h"
#include "vesk/String.h"

namespace vesk {

// Hash and equality of a key type; String keys hash by the String hash and compare exactly.
template <class K>
struct THashTraits;

template <>
struct THashTraits<String> {
    static uint32_t hash(const String& key) { return uint32_t(key.hashCode()); }
    static bool equals(const String& a, const String& b) { return a == b; }
};

template <>
struct THashTraits<int> {
    static uint32_t hash(int key) { return uint32_t(key); }
    static bool equals(int a, int b) { return a == b; }
};

// What does not depend on the key and value types: buckets, counts and growth.
class CSimpleHashTableTemplateBase : public CObject {
public:
    struct NodeBase {
        uint32_t hash;
        NodeBase* next;
    };

    // Bucket arrays are capped so that their size arithmetic cannot overflow; past the cap the chains
    // only get longer.
    static constexpr int32_t kMaxBuckets = int32_t(1) << 28;

    CSimpleHashTableTemplateBase(double loadFactor, double growFactor)
        : m_loadFactor(loadFactor), m_growFactor(growFactor) {}
    CSimpleHashTableTemplateBase(const CSimpleHashTableTemplateBase&) = delete;
    CSimpleHashTableTemplateBase& operator=(const CSimpleHashTableTemplateBase&) = delete;

    int32_t getCount() const { return m_count; }
    int32_t getBucketCount() const { return m_bucketCount; }
    double getLoadFactor() const { return m_loadFactor; }
    double getGrowFactor() const { return m_growFactor; }

protected:
    ~CSimpleHashTableTemplateBase() override { delete[] m_buckets; }

    NodeBase* bucketHead(uint32_t hash) const {
        return m_bucketCount == 0 ? nullptr : m_buckets[hash % uint32_t(m_bucketCount)];
    }

    bool needsGrowth() const { return double(m_count + 1) >= double(m_bucketCount) * m_loadFactor; }

    // 10 buckets at first, then bucketCount x growFactor (at least one more); nodes keep their hashes.
    void grow() {
        int64_t next;
        if (m_bucketCount == 0) {
            next = 10;
        } else {
            double scaled = double(m_bucketCount) * m_growFactor;
            next = scaled >= double(kMaxBuckets) ? kMaxBuckets : int64_t(scaled);
            if (next <= m_bucketCount) next = int64_t(m_bucketCount) + 1;
        }
        if (next > kMaxBuckets) next = kMaxBuckets;
        if (next <= m_bucketCount) return;
        NodeBase** fresh = new NodeBase*[size_t(next)]();
        for (int32_t b = 0; b < m_bucketCount; ++b) {
            NodeBase* node = m_buckets[b];
            while (node) {
                NodeBase* following = node->next;
                NodeBase*& head = fresh[node->hash % uint32_t(next)];
                node->next = head;
                head = node;
                node = following;
            }
        }
        delete[] m_buckets;
        m_buckets = fresh;
        m_bucketCount = int32_t(next);
    }

    void link(NodeBase* node) {
        NodeBase*& head = m_buckets[node->hash % uint32_t(m_bucketCount)];
        node->next = head;
        head = node;
        ++m_count;
    }

    // First node of the table in iteration order (buckets in index order, chains from their heads).
    NodeBase* firstFrom(int32_t bucket) const {
        for (int32_t b = bucket; b < m_bucketCount; ++b)
            if (m_buckets[b]) return m_buckets[b];
        return nullptr;
    }

    NodeBase* following(const NodeBase* node) const {
        if (node->next) return node->next;
        return firstFrom(int32_t(node->hash % uint32_t(m_bucketCount)) + 1);
    }

    double m_loadFactor;
    double m_growFactor;
    NodeBase** m_buckets = nullptr;
    int32_t m_bucketCount = 0;
    int32_t m_count = 0;
};

// Keys are unique; values are kept by value (a raw pointer value is not followed).
template <class K, class V, class Traits = THashTraits<K>>
class TSimpleHashTable : public CSimpleHashTableTemplateBase {
public:
    struct Node : NodeBase {
        Node(uint32_t h, const K& k, const V& v) : NodeBase{h, nullptr}, key(k), value(v) {}
        K key;
        V value;
    };

    class Iterator {
    public:
        Iterator(const TSimpleHashTable* table, Node* node) : m_table(table), m_node(node) {}
        Node& operator*() const { return *m_node; }
        Node* operator->() const { return m_node; }
        Iterator& operator++() {
            m_node = static_cast<Node*>(m_table->following(m_node));
            return *this;
        }
        bool operator==(const Iterator& other) const { return m_node == other.m_node; }
        bool operator!=(const Iterator& other) const { return m_node != other.m_node; }

    private:
        const TSimpleHashTable* m_table;
        Node* m_node;
    };

    TSimpleHashTable() : CSimpleHashTableTemplateBase(0.8, 2.0) {}
    ~TSimpleHashTable() override { clear(); }

    // Null when absent; the key's hash is stored to hashOut when given.
    Node* find(const K& key, uint32_t* hashOut = nullptr) const {
        uint32_t hash = Traits::hash(key);
        if (hashOut) *hashOut = hash;
        for (NodeBase* node = bucketHead(hash); node; node = node->next) {
            Node* n = static_cast<Node*>(node);
            if (n->hash == hash && Traits::equals(n->key, key)) return n;
        }
        return nullptr;
    }

    bool get(const K& key, V& out) const {
        Node* node = find(key);
        if (!node) return false;
        out = node->value;
        return true;
    }

    bool contains(const K& key) const { return find(key) != nullptr; }

    // Replaces the value of an existing key, else inserts at the head of the key's chain.
    void set(const K& key, const V& value) {
        uint32_t hash;
        if (Node* node = find(key, &hash)) {
            node->value = value;
            return;
        }
        if (needsGrowth()) grow();
        link(new Node(hash, key, value));
    }

    bool remove(const K& key) {
        if (m_bucketCount == 0) return false;
        uint32_t hash = Traits::hash(key);
        NodeBase** link = &m_buckets[hash % uint32_t(m_bucketCount)];
        for (NodeBase* node = *link; node; link = &node->next, node = node->next) {
            Node* n = static_cast<Node*>(node);
            if (n->hash == hash && Traits::equals(n->key, key)) {
                *link = node->next;
                --m_count;
                delete n;
                return true;
            }
        }
        return false;
    }

    // Frees every node and the bucket array; the next insertion starts again at 10 buckets.
    void clear() {
        for (int32_t b = 0; b < m_bucketCount; ++b) {
            NodeBase* node = m_buckets[b];
            while (node) {
                NodeBase* next = node->next;
                delete static_cast<Node*>(node);
                node = next;
            }
        }
        delete[] m_buckets;
        m_buckets = nullptr;
        m_bucketCount = 0;
        m_count = 0;
    }

    // Iteration: buckets in index order, each chain from its head.
    Node* first() const { return static_cast<Node*>(firstFrom(0)); }
    Node* next(const Node* node) const { return static_cast<Node*>(following(node)); }
    Iterator begin() const { return Iterator(this, first()); }
    Iterator end() const { return Iterator(this, nullptr); }
};

}  // namespace vesk
