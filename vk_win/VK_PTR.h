// A mouse-pointer object: a pointer shape made from a pointer resource of the resource module,
// with its hot spot. The platform pointer is made on first use (the window system must run
// by then) and belongs to the window-system session it was made in.
//
// A resource id the module does not hold (or a missing module) gives the system arrow.
// Pixels that the resource inverts cannot be shown by the platform's pointers; they are shown
// as half-transparent grey, which can be seen on light and dark grounds alike.
//
// Stored form, after the object header (class id 5125, marker): the resource id, 2 bytes.
#pragma once

#include "VK_OBJ.h"
#include "pmwin.h"
#include "vk_win_export.h"

class VK_WIN_API VK_POINTER : public VK_OBJECT {
 public:
  static constexpr unsigned long Id = 5125;

  // The system arrow (resource id 0).
  VK_POINTER();
  explicit VK_POINTER(unsigned short id);
  VK_POINTER(const VK_POINTER& other);
  VK_POINTER& operator=(const VK_POINTER& other);
  ~VK_POINTER() override;

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  vk_boolean IsEqual(const VK_OBJECT* other) const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;
  unsigned long BinaryStoreSize() const override;
  vk_boolean StoreTo(VK_STORAGE* s) const override;
  vk_boolean ReadFrom(VK_STORAGE* s) override;
  std::ostream& PrintTo(std::ostream& os) const override;

  // Switches to another pointer resource. When this object's shape is the one on the screen,
  // the new shape replaces it at once.
  vk_boolean SetPointer(unsigned short id);
  unsigned short GetId() const { return id; }
  // The platform pointer (made now if needed), 0 when the window system does not run.
  HPOINTER GetHandle() const;
  // Whether the shape came from the resource (false: the system arrow stands in).
  vk_boolean FromResource() const;
  // Makes it the pointer on the screen.
  vk_boolean Show() const;

 private:
  void drop() const;

  unsigned short id;
  mutable HPOINTER handle;
  mutable bool own;  // handle made here (not the shared system arrow)
};
