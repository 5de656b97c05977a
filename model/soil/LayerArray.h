// Arrays indexed the way the soil model counts layers: a fixed range such as
// 0..21 for the simulation layers of the soil profile, or a range sized at run
// set-up such as -1..NL for the pools (-1 standing dead matter, 0 the surface).
// Every access is range-checked: an index outside the range throws
// std::out_of_range instead of touching memory it does not own.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelvo::soil {

[[noreturn]] inline void ThrowLayerIndex(int index, int first, int last) {
  throw std::out_of_range("layer index " + std::to_string(index) + " outside " +
                          std::to_string(first) + ".." + std::to_string(last));
}

// A fixed array indexed First..Last (both included), every element
// value-initialised (0 for numbers).
template <typename T, int First, int Last>
class LayerArray {
  static_assert(Last >= First, "empty layer range");

 public:
  static constexpr int kFirst = First;
  static constexpr int kLast = Last;

  T& operator[](int i) {
    if (i < First || i > Last) ThrowLayerIndex(i, First, Last);
    return values_[static_cast<std::size_t>(i - First)];
  }
  const T& operator[](int i) const {
    if (i < First || i > Last) ThrowLayerIndex(i, First, Last);
    return values_[static_cast<std::size_t>(i - First)];
  }
  static constexpr int Lower() { return First; }
  static constexpr int Upper() { return Last; }
  void Fill(const T& value) { values_.fill(value); }
  // Sets elements from..to (both included) to value.
  void Fill(int from, int to, const T& value) {
    for (int i = from; i <= to; ++i) (*this)[i] = value;
  }
  auto begin() { return values_.begin(); }
  auto end() { return values_.end(); }
  auto begin() const { return values_.begin(); }
  auto end() const { return values_.end(); }
  bool operator==(const LayerArray&) const = default;

 private:
  std::array<T, static_cast<std::size_t>(Last - First + 1)> values_{};
};

// A dynamic array with a lower and an upper bound set when it is sized
// (Resize(-1, NL)), the way the pool arrays are sized once at run set-up.
// A default array is empty: Upper() is Lower() - 1.
template <typename T>
class LayerVector {
 public:
  LayerVector() = default;
  LayerVector(int first, int last) { Resize(first, last); }

  // Sizes the array to first..last with every element value-initialised;
  // last = first - 1 gives an empty array.
  void Resize(int first, int last) {
    first_ = first;
    values_.assign(last >= first ? static_cast<std::size_t>(last - first + 1) : 0, T{});
  }
  // Changes the upper bound and keeps the elements that stay in range; new
  // elements are value-initialised.
  void ResizePreserve(int last) {
    values_.resize(last >= first_ ? static_cast<std::size_t>(last - first_ + 1) : 0, T{});
  }

  T& operator[](int i) {
    if (i < first_ || i > Upper()) ThrowLayerIndex(i, first_, Upper());
    return values_[static_cast<std::size_t>(i - first_)];
  }
  const T& operator[](int i) const {
    if (i < first_ || i > Upper()) ThrowLayerIndex(i, first_, Upper());
    return values_[static_cast<std::size_t>(i - first_)];
  }
  int Lower() const { return first_; }
  int Upper() const { return first_ + static_cast<int>(values_.size()) - 1; }
  bool Empty() const { return values_.empty(); }
  void Fill(const T& value) { std::fill(values_.begin(), values_.end(), value); }
  auto begin() { return values_.begin(); }
  auto end() { return values_.end(); }
  auto begin() const { return values_.begin(); }
  auto end() const { return values_.end(); }
  bool operator==(const LayerVector&) const = default;

 private:
  int first_ = 0;
  std::vector<T> values_;
};

}  // namespace kelvo::soil
