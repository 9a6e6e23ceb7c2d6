// Property records that describe a stream's picture or a chunk's picture and
// sound to the host, and the rectangles inside them. Built with fixed
// defaults; the host reads them and the plug-in never reads them back.
#pragma once

#include <cstddef>
#include <cstdint>

#include <subcontainer/framework/boundary_abi.h>

namespace Kelvo {

template <typename T>
class Rect {
 public:
  Rect() = default;
  Rect(T l, T t, T r, T b) : left(l), top(t), right(r), bottom(b) {}
  Rect(const Rect&) = default;
  Rect& operator=(const Rect&) = default;
  // The table's destructor slot.
  virtual void* destruct(std::uint32_t flags) = 0;
  virtual T width() const = 0;
  virtual T height() const = 0;

  T left{};
  T top{};
  T right{};
  T bottom{};

 protected:
  ~Rect() = default;
};

// A pixel rectangle: both edges count, so an all-zero rectangle is 1 by 1.
class RectInt final : public Rect<std::int32_t> {
 public:
  using Rect::Rect;
  void* destruct(std::uint32_t flags) override { return SUB_DESTRUCT_THIS(flags); }
  std::int32_t width() const override { return span(left, right); }
  std::int32_t height() const override { return span(top, bottom); }

 private:
  // Far edge minus near edge plus one, wrapping instead of overflowing.
  static std::int32_t span(std::int32_t from, std::int32_t to) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(to) - static_cast<std::uint32_t>(from) + 1u);
  }
};

// A measured rectangle: width and height are distances, not clamped.
class RectFloat final : public Rect<double> {
 public:
  using Rect::Rect;
  void* destruct(std::uint32_t flags) override { return SUB_DESTRUCT_THIS(flags); }
  double width() const override { return right - left; }
  double height() const override { return bottom - top; }
};

class Properties {
 public:
  Properties() = default;
  Properties(const Properties&) = default;
  Properties& operator=(const Properties&) = default;
  // The table's destructor slot.
  virtual void* destruct(std::uint32_t flags) = 0;

 protected:
  ~Properties() = default;
};

class ImageProperties final : public Properties {
 public:
  void* destruct(std::uint32_t flags) override { return SUB_DESTRUCT_THIS(flags); }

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
  void* destruct(std::uint32_t flags) override { return SUB_DESTRUCT_THIS(flags); }

  // Meaning unknown: what hosts expect. Always 0 here.
  std::int32_t valueA = 0;
  std::int32_t valueB = 0;
};

}  // namespace Kelvo
