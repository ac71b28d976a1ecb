/*
 * One lazily built instance per process; resetSession assigns fresh defaults.
 */
#include "core/session.h"

namespace pv {

SessionState& session()
{
    static SessionState s;
    return s;
}

void resetSession()
{
    session() = SessionState{};
}

} // namespace pv
