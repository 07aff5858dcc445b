#pragma once
// sPBEMGameData: the play-by-e-mail data. Start-up creates the one instance; its constructor
// creates the network lock, which exists from then on to the end of the process.

namespace vh {

struct sPBEMGameData {
  sPBEMGameData();
  sPBEMGameData(const sPBEMGameData&) = delete;
  sPBEMGameData& operator=(const sPBEMGameData&) = delete;

  // Replaces Gameplay/FogOfWar in play-by-e-mail games (0 = no fog of war).
  int fogOfWar = 1;
};

// The process-wide instance, null until start-up creates it.
sPBEMGameData* gPBEMData();
void setPBEMData(sPBEMGameData* data);

}  // namespace vh
