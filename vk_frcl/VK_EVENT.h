// Events: the message that travels from one frozen call to another. An event id selects the
// receiver's handler; the optional data object is what the handler works on. The event holds
// its data the way a collection holds an element (refCount and SmartDestroy).
#pragma once

#include "VK_OBJ.h"
#include "vk_frcl_export.h"

class VK_FROZEN_CALL;

class VK_FRCL_API VK_EVENT : public VK_OBJECT {
 public:
  VK_EVENT();
  explicit VK_EVENT(unsigned short id);
  // Holds data itself (null: no data).
  VK_EVENT(unsigned short id, VK_OBJECT* data);
  // Holds a duplicate of data.
  VK_EVENT(unsigned short id, const VK_OBJECT& data);
  // Same id, a duplicate of the data; held by nobody, not yet sent.
  VK_EVENT(const VK_EVENT& other);
  VK_EVENT& operator=(const VK_EVENT& other);
  ~VK_EVENT() override;

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;
  unsigned long BinaryStoreSize() const override;
  vk_boolean StoreTo(VK_STORAGE* s) const override;
  vk_boolean ReadFrom(VK_STORAGE* s) override;

  // Lets the old data go, then holds data (may be null); answers the event.
  VK_EVENT* SetData(VK_OBJECT* data);
  // Lets the old data go, then holds and answers a duplicate of data.
  VK_OBJECT* SetData(const VK_OBJECT& data);
  // Id 0, no data.
  void Clear();
  // The data's class name (null without data) and class id (0 without data).
  const char* DataClassName() const;
  unsigned long DataID() const;

  // Event id; 0 = none.
  unsigned short id;
  // Held data or null. Change it through SetData and Clear only, which keep refCount right.
  VK_OBJECT* data;
  // The frozen call that sent the event; set by SendEvent, not owned, not stored.
  VK_FROZEN_CALL* sender;

 private:
  void hold(VK_OBJECT* d);
  void release();
};
