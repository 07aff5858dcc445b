#pragma once
// What the countries' convoy planning asks of the convoys of the turn rules. The game installs
// its convoys manager in the model (cModel::convoys).
namespace vh {

class cCity;

class iConvoysManager {
 public:
  virtual ~iConvoysManager() = default;
  // Removes the first convoy of the country's list that the country owns.
  virtual void removeFirstConvoy(int countryId) = 0;
  virtual bool hasConvoyToCity(const cCity* city, int countryId) const = 0;
  // A supply convoy between two ports; its ID, or -1 when a city is not a port.
  virtual int createSupplyConvoy(cCity* from, cCity* to, int countryId) = 0;
};

}  // namespace vh
