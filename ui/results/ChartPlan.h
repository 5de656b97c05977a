// What Build Chart of the results window queries, decided without a window:
// from the ticked field nodes, experiments and layers, the results type and
// the X-axis column, the list of queries of one build (table, layer, columns,
// and the codes and legends that label each result's grid columns and chart
// series), in the order the grid and the chart receive them. frmResults reads
// its tree into these records, runs each step through results::ChartQuery
// and hands the rows on.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kelvo::results {

// A ticked field node: its key (the results column) and its text (short
// name, " (LAYER)" for a layer-table field, units in brackets).
struct PlanField {
  std::string key;
  std::string text;
};

// An experiment node under the Experiments root, in tree order.
struct PlanExperiment {
  bool ticked = false;
  std::string nodeText;  // "n: title"
  bool known = true;     // the window holds its id (a node without one is passed over)
};

// A layer node under the Layers root, in tree order: the first stands for
// layer -1 (standing dead), the second for 0 (the surface), the last for 10.
struct PlanLayer {
  bool ticked = false;
  std::string text;  // "Standing Dead", "Surface", "0-2 cm", ...
};

// True when a field node's text marks a layer-table field ("(LAYER)", any case).
bool IsLayerFieldText(const std::string& nodeText);

// Layer mode: a layer node and a layer field are both ticked.
bool LayerMode(const std::vector<PlanField>& ticked, const std::vector<PlanLayer>& layers);

// One query of a build.
struct ChartStep {
  std::size_t experiment = 0;         // position of the experiment node, from 0
  int expNumber = 0;                  // 0, or the experiment's number when two or more are compared
  std::string table;                  // Results, Results_Layer or Results_Seasonal
  std::optional<int> layer;           // the layer number of a layer query
  std::vector<std::string> columns;   // the charted columns (the query puts the X column first)
  std::vector<std::string> codes;     // one per column: the grid's code row
  std::vector<std::string> legends;   // one per column: the grid header and the series legend
};

// Why a build would query nothing although fields are ticked.
enum class NothingToQuery {
  No,            // there is something to query
  NoLayerTicked, // the ticked fields are layer fields and no layer is ticked
  OnlyXAxis      // the only ticked field is the X-axis field
};

struct ChartPlan {
  bool layerMode = false;
  std::string mainTable;   // Results, or Results_Seasonal
  std::string layerTable;  // Results_Layer, or empty for seasonal results
  // The codes and legends of the main fields, and of the layer fields before
  // a layer is put in (the window's ListLayCodes and ListLayLegends).
  std::vector<std::string> mainCodes, mainLegends, layerCodes, layerLegends;
  std::vector<ChartStep> steps;  // experiment by experiment: the main query, then each ticked layer
  NothingToQuery nothing = NothingToQuery::No;
};

// The plan of one build. `xColumn` is the X-axis column: a ticked field that
// is the X axis is not charted against itself. A layer field counts only in
// layer mode and with a layer table. The experiment number is the number
// before the ":" of the node text when two or more experiments are ticked.
// `anyMeasured` tells whether measured-data entries are checked: they alone
// are something to chart.
ChartPlan PlanChart(const std::vector<PlanField>& ticked,
                    const std::vector<PlanExperiment>& experiments,
                    const std::vector<PlanLayer>& layers, bool seasonal,
                    const std::string& xColumn, bool anyMeasured);

}  // namespace kelvo::results
