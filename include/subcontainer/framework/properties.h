// Property records that describe a stream's picture or a chunk's picture and
// sound to the host, and the rectangles inside them. The module makes them
// and the host reads their fields and may call their operations, which the
// module defines: a host never makes one.
#pragma once

#include <cstddef>
#include <cstdint>

#include <subcontainer/framework/boundary_abi.h>

namespace Kelvo {

template <typename T>
class Rect {
 public:
  // The table's destructor slot.
  virtual void* destruct(std::uint32_t flags) = 0;
  virtual T width() const = 0;
  virtual T height() const = 0;

  T left{};
  T top{};
  T right{};
  T bottom{};

 protected:
  Rect() = default;
  Rect(const Rect&) = default;
  Rect& operator=(const Rect&) = default;
  ~Rect() = default;
};

// A pixel rectangle: both edges count, so an all-zero rectangle is 1 by 1;
// the spans wrap instead of overflowing.
class RectInt final : public Rect<std::int32_t> {
 public:
  void* destruct(std::uint32_t flags) override;
  std::int32_t width() const override;
  std::int32_t height() const override;
};

// A measured rectangle: width and height are distances, not clamped.
class RectFloat final : public Rect<double> {
 public:
  void* destruct(std::uint32_t flags) override;
  double width() const override;
  double height() const override;
};

class Properties {
 public:
  // The table's destructor slot.
  virtual void* destruct(std::uint32_t flags) = 0;

 protected:
  Properties() = default;
  Properties(const Properties&) = default;
  Properties& operator=(const Properties&) = default;
  ~Properties() = default;
};

class ImageProperties final : public Properties {
 public:
  void* destruct(std::uint32_t flags) override;

  // The record is 8-byte aligned (its rectangle of doubles), and the host's
  // compiler then starts its fields 8 bytes in, after a padded table pointer.
  // The picture's size in pixels.
  alignas(8) std::int32_t width = 0;
  std::int32_t height = 0;
  // Meaning unknown: what hosts expect. The plug-in leaves the defaults
  // in every field from here on.
  std::int32_t factorA = 1;
  std::int32_t factorB = 1;
  std::int32_t factorC = 1;
  RectFloat area;
  RectInt pixelArea;
  std::int32_t mode = 0;
  bool flag = false;
};

class AudioProperties final : public Properties {
 public:
  void* destruct(std::uint32_t flags) override;

  // Meaning unknown: what hosts expect. Always 0 here.
  std::int32_t valueA = 0;
  std::int32_t valueB = 0;
};

}  // namespace Kelvo
