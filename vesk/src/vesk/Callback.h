// Bound callback records: a member function and the object to call it on.
#pragma once

#include "vesk/Object.h"

namespace vesk {

class ICallback : public virtual IBase {
public:
    virtual void call() = 0;
};

template <class T>
class CMemberCallback : public CObject, public virtual ICallback {
public:
    using Member = void (T::*)();

    // Without hold the record does not keep the object alive; its owner must outlive every call.
    CMemberCallback(T* object, Member member, bool hold) : m_object(object), m_member(member), m_hold(hold) {
        if (m_hold && m_object) m_object->addRef();
    }
    ~CMemberCallback() override {
        if (m_hold && m_object) m_object->release();
    }
    CMemberCallback(const CMemberCallback&) = delete;
    CMemberCallback& operator=(const CMemberCallback&) = delete;

    void call() override { (m_object->*m_member)(); }

private:
    T* m_object;
    Member m_member;
    bool m_hold;
};

template <class T>
P<ICallback> makeMemberCallback(T* object, void (T::*member)(), bool hold) {
    return adopt<ICallback>(new CMemberCallback<T>(object, member, hold));
}

}  // namespace vesk
