#include "VK_MODUL.h"

#include <new>

#include "VK_FACT.h"
#include "VK_HASH.h"
#include "VK_IDS.h"
#include "VK_STOR.h"
#include "pmmod.h"

// The shared record of one module: its name (the string itself) and its handle. It answers the
// identity of a string, so the registry finds it by name with string equality.
class VK_MODULE_RECORD : public VK_STRING {
 public:
  VK_MODULE_RECORD(const VK_STRING& name, unsigned long h) : VK_STRING(name), handle(h) {}
  VK_MODULE_RECORD(const VK_MODULE_RECORD&) = delete;
  VK_MODULE_RECORD& operator=(const VK_MODULE_RECORD&) = delete;
  ~VK_MODULE_RECORD() override {
    if (handle) DosFreeModule(static_cast<HMODULE>(handle));
  }

  // The copy takes a reference of its own to the module (the same handle), so that each of
  // the two gives back exactly what it holds.
  VK_OBJECT* Duplicate() const override {
    HMODULE h = 0;
    if (handle && DosQueryModuleHandle(Data(), &h) != NO_ERROR) h = 0;
    return new VK_MODULE_RECORD(*this, h);
  }

  unsigned long handle;
};

namespace {

const unsigned long moduleIds[] = {VK_OBJECT_ID, VK_MODULE_ID, 0};

VK_OBJECT* createModule() { return new VK_MODULE(); }

[[maybe_unused]] const vk_boolean registered = AddCreatorToFactory(VK_MODULE_ID, "VK_MODULE::", createModule);

// Each record once; its refCount counts the registry and every VK_MODULE that uses it.
VK_HASH_TABLE* moduleRegistry = nullptr;

}  // namespace

VK_MODULE::VK_MODULE() : record(nullptr) {}

VK_MODULE::VK_MODULE(const VK_STRING& name) : record(nullptr) { acquire(name); }

VK_MODULE::VK_MODULE(const VK_MODULE& other) : VK_OBJECT(other), record(other.record) { VkHold(record); }

VK_MODULE& VK_MODULE::operator=(const VK_MODULE& other) {
  if (record == other.record) return *this;
  VK_MODULE_RECORD* r = other.record;
  VkHold(r);
  release();
  record = r;
  return *this;
}

VK_MODULE::~VK_MODULE() { release(); }

const char* VK_MODULE::ClassName() const { return "VK_MODULE::"; }
unsigned long VK_MODULE::ClassId() const { return VK_MODULE_ID; }
const unsigned long* VK_MODULE::IdArray() const { return moduleIds; }
VK_OBJECT* VK_MODULE::NewSpecies() const { return new VK_MODULE(); }
VK_OBJECT* VK_MODULE::Duplicate() const { return new VK_MODULE(*this); }

void VK_MODULE::acquire(const VK_STRING& name) {
  if (!moduleRegistry) moduleRegistry = new (std::nothrow) VK_HASH_TABLE();
  if (!moduleRegistry) return;
  VK_MODULE_RECORD* r = dynamic_cast<VK_MODULE_RECORD*>(moduleRegistry->Find(&name));
  if (!r) {
    HMODULE h = 0;
    if (DosQueryModuleHandle(name.Data(), &h) != NO_ERROR) {
      char failed[1024];  // the loader's reason; nothing is reported here
      if (DosLoadModule(failed, sizeof failed, name.Data(), &h) != NO_ERROR) return;
    }
    r = new (std::nothrow) VK_MODULE_RECORD(name, h);
    if (!r) {
      DosFreeModule(h);
      return;
    }
    if (moduleRegistry->Insert(r) != r) {
      delete r;
      return;
    }
  }
  VkHold(r);
  record = r;
}

// The registry lets a record go, and the module with it, when no VK_MODULE uses it any more.
void VK_MODULE::release() {
  VK_MODULE_RECORD* r = record;
  record = nullptr;
  if (!r) return;
  VkRelease(r);
  if (r->refCount <= 1) {
    if (moduleRegistry) moduleRegistry->RemoveReference(r);
    SmartDestroy(r);
  }
}

vk_boolean VK_MODULE::Load(const VK_STRING& name) {
  VK_STRING keep(name);  // name may be the text of the record let go here
  release();
  acquire(keep);
  return record ? 1 : 0;
}

VK_PROCEDURE VK_MODULE::GetProcedure(unsigned short ordinal) const {
  if (!record) return nullptr;
  PFN f = nullptr;
  if (DosQueryProcAddr(static_cast<HMODULE>(record->handle), ordinal, nullptr, &f) != NO_ERROR) return nullptr;
  return f;
}

VK_PROCEDURE VK_MODULE::GetProcedure(const char* name) const {
  if (!record || !name) return nullptr;
  PFN f = nullptr;
  if (DosQueryProcAddr(static_cast<HMODULE>(record->handle), 0, name, &f) != NO_ERROR) return nullptr;
  return f;
}

VK_MODULE::operator unsigned long() const { return record ? record->handle : 0; }

unsigned VK_MODULE::Hash() const { return static_cast<unsigned>(record ? record->handle : 0); }

vk_boolean VK_MODULE::IsEqual(const VK_OBJECT* other) const {
  if (!other || !other->IsKindOf(VK_MODULE_ID)) return 0;
  return static_cast<const VK_MODULE*>(other)->record == record ? 1 : 0;
}

sorted_status VK_MODULE::CompareTo(const VK_OBJECT* other) const {
  if (!other || !other->IsKindOf(VK_MODULE_ID)) return sorted_unrelated;
  const VK_MODULE_RECORD* o = static_cast<const VK_MODULE*>(other)->record;
  if (o == record) return sorted_equal;
  if (!record) return sorted_less;
  if (!o) return sorted_greater;
  if (record->handle == o->handle) return sorted_equal;
  return record->handle < o->handle ? sorted_less : sorted_greater;
}

unsigned long VK_MODULE::BinaryStoreSize() const {
  return VK_OBJECT::BinaryStoreSize() + 1 + (record ? record->VK_STRING::BinaryStoreSize() : 0);
}

vk_boolean VK_MODULE::StoreTo(VK_STORAGE* s) const {
  if (!VK_OBJECT::StoreTo(s)) return 0;
  if (!s->Write(static_cast<unsigned char>(record ? 1 : 0))) return 0;
  return record ? record->VK_STRING::StoreTo(s) : 1;
}

vk_boolean VK_MODULE::ReadFrom(VK_STORAGE* s) {
  release();  // the object becomes what was stored
  if (!VK_OBJECT::ReadFrom(s)) return 0;
  unsigned char flag = 0;
  if (!s->Read(flag)) return 0;
  if (flag == 0) return 1;
  if (flag != 1) return 0;
  VK_STRING name;
  if (!name.ReadFrom(s)) return 0;
  if (pmIsBareModuleName(name.Data())) Load(name);
  return 1;
}
