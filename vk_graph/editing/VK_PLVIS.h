// The standard visualizers: the pointer's position, its polar coordinates, the side of the
// polyline being changed and the shear angle of an object transformation, each as short texts
// for the editor window's visual view. Each is registered with the factory under its class id.
//
//   VK_ABSDIST_VISUAL    4635 "Abs Position (x,y)"           "edit x", "edit y"
//   VK_CORNER_VISUAL     4637 "Abs Position (radius,angle)"  "abs radius", "abs angle"
//   VK_LALPHA_VISUAL     4652 "Previos line (radius,angle)"  "previos side", "previos angle"
//   VK_HSHIFT_ANGLE_VIS  9012 "Horizontal shift angle"       "HShift angle"
//   VK_VSHIFT_ANGLE_VIS  9013 "vertical shift angle"         "VShift angle"
#pragma once

#include <cstdint>
#include <string>

#include "VK_STR.h"
#include "VK_VIS.h"

// An angle in radians as whole degrees and minutes: "D\xF8 M`" (0xF8 the degree sign of the
// code page, the back-quote the minute sign). Seconds, minutes and degrees are truncated toward
// zero; the minutes are shown without sign, so an angle above −1° shows no sign at all.
VK_GRAPH_API std::string VkAngleText(double radians);
// The shear angles the root editor applies to an object with centre c, offset o (the
// scenario's start point: the centre minus the pointer at the start) and pointer p, as its
// visualizers show them.
VK_GRAPH_API double VkHorizontalShiftAngle(const VK_POINT& c, const VK_POINT& o, const VK_POINT& p);
VK_GRAPH_API double VkVerticalShiftAngle(const VK_POINT& c, const VK_POINT& o, const VK_POINT& p);

class VK_GRAPH_API VK_ABSDIST_VISUAL : public VK_VISUALIZATOR {
 public:
  static constexpr unsigned long Id = 4635;

  VK_ABSDIST_VISUAL();
  VK_ABSDIST_VISUAL(const VK_ABSDIST_VISUAL& other);

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;

  void InitShow(const VK_GRAPHICAL_EDITOR& editor, const HIT_RESULT& hit, const VK_POINT& point) override;
  void UpdateInformation(const VK_GRAPHICAL_EDITOR& editor, const HIT_RESULT& hit, const VK_POINT& point) override;
  void AddLabel(VK_COLLECTION& labels) override;
  void AddValue(VK_COLLECTION& values) override;

  VK_STRING x, y;
};

class VK_GRAPH_API VK_CORNER_VISUAL : public VK_VISUALIZATOR {
 public:
  static constexpr unsigned long Id = 4637;

  VK_CORNER_VISUAL();
  VK_CORNER_VISUAL(const VK_CORNER_VISUAL& other);

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;

  void InitShow(const VK_GRAPHICAL_EDITOR& editor, const HIT_RESULT& hit, const VK_POINT& point) override;
  void UpdateInformation(const VK_GRAPHICAL_EDITOR& editor, const HIT_RESULT& hit, const VK_POINT& point) override;
  void AddLabel(VK_COLLECTION& labels) override;
  void AddValue(VK_COLLECTION& values) override;

  VK_STRING radius, angle;
};

// The side from vertex k to the vertex being moved (k + 1) and its angle against the side
// before (from the reference point, vertex k − 1 or the contour's first point).
class VK_GRAPH_API VK_LALPHA_VISUAL : public VK_VISUALIZATOR {
 public:
  static constexpr unsigned long Id = 4652;

  VK_LALPHA_VISUAL();
  VK_LALPHA_VISUAL(const VK_LALPHA_VISUAL& other);

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;

  void InitShow(const VK_GRAPHICAL_EDITOR& editor, const HIT_RESULT& hit, const VK_POINT& point) override;
  void UpdateInformation(const VK_GRAPHICAL_EDITOR& editor, const HIT_RESULT& hit, const VK_POINT& point) override;
  void AddLabel(VK_COLLECTION& labels) override;
  void AddValue(VK_COLLECTION& values) override;

  VK_STRING side, angle;
  VK_POINT reference;
  uint32_t vertex;
  uint8_t valid;
};

class VK_GRAPH_API VK_HSHIFT_ANGLE_VIS : public VK_VISUALIZATOR {
 public:
  static constexpr unsigned long Id = 9012;

  VK_HSHIFT_ANGLE_VIS();
  VK_HSHIFT_ANGLE_VIS(const VK_HSHIFT_ANGLE_VIS& other);

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;

  void InitShow(const VK_GRAPHICAL_EDITOR& editor, const HIT_RESULT& hit, const VK_POINT& point) override;
  void UpdateInformation(const VK_GRAPHICAL_EDITOR& editor, const HIT_RESULT& hit, const VK_POINT& point) override;
  void AddLabel(VK_COLLECTION& labels) override;
  void AddValue(VK_COLLECTION& values) override;

  VK_STRING angle;
};

class VK_GRAPH_API VK_VSHIFT_ANGLE_VIS : public VK_VISUALIZATOR {
 public:
  static constexpr unsigned long Id = 9013;

  VK_VSHIFT_ANGLE_VIS();
  VK_VSHIFT_ANGLE_VIS(const VK_VSHIFT_ANGLE_VIS& other);

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;

  void InitShow(const VK_GRAPHICAL_EDITOR& editor, const HIT_RESULT& hit, const VK_POINT& point) override;
  void UpdateInformation(const VK_GRAPHICAL_EDITOR& editor, const HIT_RESULT& hit, const VK_POINT& point) override;
  void AddLabel(VK_COLLECTION& labels) override;
  void AddValue(VK_COLLECTION& values) override;

  VK_STRING angle;
};
