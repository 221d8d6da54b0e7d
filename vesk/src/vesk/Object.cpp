#include "vesk/Object.h"

#include "vesk/Exception.h"
#include "vesk/String.h"

namespace vesk {

String CObject::toString() const { return getTypeName(typeid(*this)) + String(u" object"); }

namespace detail {
void freeCastCandidates(CCastCandidate* head) noexcept {
    while (head) {
        CCastCandidate* next = head->next;
        delete head;
        head = next;
    }
}
}  // namespace detail

}  // namespace vesk
