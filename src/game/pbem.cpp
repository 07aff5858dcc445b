#include "game/pbem.h"

#include <atomic>

#include "base/locks.h"

namespace vh {

namespace {
std::atomic<sPBEMGameData*> g_pbemData{nullptr};
}

sPBEMGameData::sPBEMGameData() { createNetworkLock(); }

sPBEMGameData* gPBEMData() { return g_pbemData.load(); }
void setPBEMData(sPBEMGameData* data) { g_pbemData.store(data); }

}  // namespace vh
