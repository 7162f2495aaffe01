/*
 * Makes the record on the first call, so start-up order cannot matter.
 */
#include "state/shared_state.h"

namespace tabulon {

Shared_State& SharedState() {
  static Shared_State state;
  return state;
}

}  // namespace tabulon
