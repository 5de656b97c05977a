// The query plan of the results window's Build Chart (see ChartPlan.h).
#include "ui/results/ChartPlan.h"

#include <algorithm>

#include "foundation/Numeric.h"
#include "ui/results/ResultsLogic.h"

namespace kelvo::results {

// Turns the ticked fields, experiments and layers into the list of queries a chart needs, without
// running them. PlanChart sorts the fields by the mark "(LAYER)" in their text, in upper or lower
// case: the other fields share one query per experiment, while layer fields get one per experiment
// and ticked layer. If there is nothing to query and no measured data either, the plan carries the
// reason instead of steps.
bool IsLayerFieldText(const std::string& nodeText) {
  return UpperCase(nodeText).find("(LAYER)") != std::string::npos;
}

bool LayerMode(const std::vector<PlanField>& ticked, const std::vector<PlanLayer>& layers) {
  // Both are needed: a layer field without a ticked layer has nothing to select, and a ticked
  // layer without a layer field has no column.
  const bool anyLayer =
      std::any_of(layers.begin(), layers.end(), [](const PlanLayer& l) { return l.ticked; });
  return anyLayer && std::any_of(ticked.begin(), ticked.end(), [](const PlanField& f) {
           return IsLayerFieldText(f.text);
         });
}

namespace {

// The number of an experiment node "n: title" when several are compared.
int ExperimentNumber(const std::string& nodeText, int tickedExperiments) {
  // With three experiments ticked, "12: Maize" gives 12. With one ticked, or without a colon, the
  // result is 0.
  const std::size_t colon = nodeText.find(':');
  if (tickedExperiments < 2 || colon == std::string::npos) return 0;
  return static_cast<int>(CInt(Val(nodeText.substr(0, colon))));
}

// The steps of one experiment: its main query, then one query per ticked layer.
void AddExperimentSteps(ChartPlan& plan, const std::vector<std::string>& mainCols,
                        const std::vector<std::string>& layerCols,
                        const std::vector<PlanLayer>& layers, std::size_t p, int expNumber) {
  if (!mainCols.empty()) {
    ChartStep s;
    s.experiment = p;
    s.expNumber = expNumber;
    s.table = plan.mainTable;
    s.columns = mainCols;
    s.codes = plan.mainCodes;
    s.legends = plan.mainLegends;
    plan.steps.push_back(std::move(s));
  }
  if (!plan.layerMode || layerCols.empty()) return;
  for (std::size_t k = 0; k < layers.size(); ++k) {
    if (!layers[k].ticked) continue;
    ChartStep s;
    s.experiment = p;
    s.expNumber = expNumber;
    s.table = plan.layerTable;
    // The layer number is the list index less one: entry 0 gives -1, entry 1 gives 0.
    s.layer = static_cast<int>(k) - 1;
    s.columns = layerCols;
    // Codes, legends and columns run in parallel, so index j means the same field in each.
    for (std::size_t j = 0; j < plan.layerCodes.size(); ++j) {
      s.codes.push_back(LayerCode(plan.layerCodes[j], *s.layer));
      s.legends.push_back(LayerLegend(plan.layerLegends[j], layers[k].text));
    }
    plan.steps.push_back(std::move(s));
  }
}

}  // namespace

ChartPlan PlanChart(const std::vector<PlanField>& ticked,
                    const std::vector<PlanExperiment>& experiments,
                    const std::vector<PlanLayer>& layers, bool seasonal,
                    const std::string& xColumn, bool anyMeasured) {
  ChartPlan plan;
  plan.layerMode = LayerMode(ticked, layers);
  plan.mainTable = seasonal ? "Results_Seasonal" : "Results";
  // Seasonal results have no layer table, and the empty name keeps layer fields out of the plan.
  plan.layerTable = seasonal ? "" : "Results_Layer";
  const bool layersQueried = plan.layerMode && !plan.layerTable.empty();

  // Select lists, codes and legends. The X-axis field is not charted against itself.
  std::vector<std::string> mainCols, layerCols;
  for (const PlanField& f : ticked) {
    if (!IsLayerFieldText(f.text)) {
      if (f.key == xColumn) continue;
      mainCols.push_back(f.key);
      plan.mainCodes.push_back(f.key);
      plan.mainLegends.push_back(f.text);
    } else if (layersQueried) {
      layerCols.push_back(f.key);
      plan.layerCodes.push_back(f.key);
      plan.layerLegends.push_back(f.text);
    }
  }
  // With measured data to chart, a plan without steps is valid and gets no reason.
  if (!anyMeasured && mainCols.empty() && layerCols.empty()) {
    const bool layerFields = std::any_of(ticked.begin(), ticked.end(), [](const PlanField& f) {
      return IsLayerFieldText(f.text);
    });
    plan.nothing = layerFields ? NothingToQuery::NoLayerTicked : NothingToQuery::OnlyXAxis;
    return plan;
  }

  // Ticked experiments that are not known count here too, though they get no steps below.
  const int tickedExperiments = static_cast<int>(std::count_if(
      experiments.begin(), experiments.end(), [](const PlanExperiment& e) { return e.ticked; }));
  for (std::size_t p = 0; p < experiments.size(); ++p) {
    const PlanExperiment& e = experiments[p];
    if (!e.ticked || !e.known) continue;
    AddExperimentSteps(plan, mainCols, layerCols, layers, p,
                       ExperimentNumber(e.nodeText, tickedExperiments));
  }
  return plan;
}

}  // namespace kelvo::results
