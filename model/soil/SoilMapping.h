// Layer mapping: carries a property from one layering (bottom depths, cm,
// indexed from 1 and rising) onto another by depth-weighted averaging. Used
// to lay the soil database's layers and the experiment's initial-condition
// layers onto the simulation layers.
#pragma once

#include <type_traits>

namespace kelvo::soil {

// Reports the fatal " Soil has no layers [lmatch]" through the run log.
void ReportSoilHasNoLayers();

// Walks input and output layers together and sums each overlap, depth-weighted,
// into the output layer. Shared by lmatch and lmatchD; the sums are single
// precision in both.
template <typename InBottoms, typename InValues, typename OutBottoms, typename OutValues>
void MatchLayers(int nIn, const InBottoms& inBottoms, const InValues& inValues, int nOut,
                 const OutBottoms& outBottoms, OutValues& outValues, bool fillBelow) {
  using Value = std::remove_cvref_t<decltype(outValues[0])>;
  if (nIn < 1) {
    ReportSoilHasNoLayers();
    for (int i = 0; i <= nOut; ++i) outValues[i] = 0;
    return;
  }
  for (int i = 0; i <= nOut; ++i) outValues[i] = 0;
  if (nOut < 1) return;
  int j = 1;
  int k = 1;
  float topOut = 0;
  float topIn = 0;
  float c = 0;
  float s = 0;
  bool outputComplete = false;
  for (;;) {
    const float top = topOut > topIn ? topOut : topIn;
    const float bottom = outBottoms[j] < inBottoms[k] ? outBottoms[j] : inBottoms[k];
    c = static_cast<float>(c + (bottom - top));
    s = static_cast<float>(s + (bottom - top) * inValues[k]);
    bool stop = false;
    if (bottom == outBottoms[j]) {
      outValues[j] = c > 0 ? static_cast<Value>(s / c) : static_cast<Value>(inValues[k]);
      topOut = outBottoms[j];
      c = 0;
      s = 0;
      if (j < nOut) {
        ++j;
      } else {
        outputComplete = true;
        stop = true;
      }
    }
    if (bottom == inBottoms[k]) {
      if (k < nIn) {
        topIn = inBottoms[k];
        ++k;
      } else {
        stop = true;
      }
    }
    if (stop) break;
  }
  if (!outputComplete) {
    outValues[j] = c > 0 ? static_cast<Value>(s / c) : static_cast<Value>(inValues[nIn]);
    if (fillBelow) {
      for (int i = j; i <= nOut; ++i) outValues[i] = static_cast<Value>(inValues[nIn]);
    }
  }
}

// lmatch: maps inValues (Single, layers 1..nIn with bottoms inBottoms) onto
// outValues (layers 1..nOut with bottoms outBottoms) and sets outValues(0) to
// 0. With fillBelow the output layers from the one in which the input ends
// downwards take the deepest input value. nIn below 1 is the fatal report
// " Soil has no layers [lmatch]" and leaves outValues(0..nOut) at 0. Any
// arrays indexed by layer number (LayerArray, LayerVector) may be passed.
template <typename InBottoms, typename InValues, typename OutBottoms, typename OutValues>
void lmatch(int nIn, const InBottoms& inBottoms, const InValues& inValues, int nOut,
            const OutBottoms& outBottoms, OutValues& outValues, bool fillBelow) {
  MatchLayers(nIn, inBottoms, inValues, nOut, outBottoms, outValues, fillBelow);
}

// lmatchD: the same for 64-bit values; the mapped value carries the single
// precision of the sums.
template <typename InBottoms, typename InValues, typename OutBottoms, typename OutValues>
void lmatchD(int nIn, const InBottoms& inBottoms, const InValues& inValues, int nOut,
             const OutBottoms& outBottoms, OutValues& outValues, bool fillBelow) {
  MatchLayers(nIn, inBottoms, inValues, nOut, outBottoms, outValues, fillBelow);
}

}  // namespace kelvo::soil
