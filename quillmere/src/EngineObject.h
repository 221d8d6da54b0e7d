#pragma once

#include <atomic>

namespace quillmere {

// The counting every engine object shares; Base is one of the engine interfaces.
template <class Base>
class CountedObject : public Base {
public:
    void addRef() override { m_count.fetch_add(1, std::memory_order_relaxed); }
    void release() override {
        if (m_count.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }

protected:
    virtual ~CountedObject() = default;

private:
    std::atomic<int> m_count{1};
};

}  // namespace quillmere
