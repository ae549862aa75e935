#include "save/savable.h"

#include "save/load_save.h"

Savable::Savable() {
  if (CLoadSave* manager = CLoadSave::Instance()) manager->RegisterSavable(this);
}

Savable::~Savable() {
  if (CLoadSave* manager = CLoadSave::Instance()) manager->UnregisterSavable(this);
}

SavableChunkStore* Savable::Store() {
  CLoadSave* manager = CLoadSave::Instance();
  return manager ? &manager->GameStore() : nullptr;
}
