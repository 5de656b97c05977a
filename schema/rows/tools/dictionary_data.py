"""Field descriptions of the data dictionary, read by gen_dictionary.py.

Each table is a block of lines "Field | Short | Units | Min | Max | Comments".
Min and Max are the limits that the experiment validation and the soil builder
test (empty: no limit). Limits are given only where a value outside them would
mislead the run; fields the run does not read carry none, so that the -99 of a
missing DSSAT value does not raise warnings. Units use ASCII: "deg C" for
temperatures, "cm3/cm3" for volumetric water, "-" for a dimensionless value.

Results tables: "Field | Module | Short | Units | Comments"; their limits are
empty. Module "Main" marks the columns offered as a chart's X axis; Results_Layer
rows carry GraphType "LAYER".
"""

TABLES = {}

TABLES["Experiments"] = """
ExpID | Experiment ID | | | | Experiment id: the local time of its creation as yyyymmddhhmmss.
Title | Title | | | | Title shown in lists and window captions.
Person | Person | | | | Person responsible for the experiment.
Address | Address | | | | Address of the person responsible.
Location | Location | | | | Site of the experiment.
NYrs | Years | yr | 1 | 200 | Number of years simulated.
NRrepSq | Replications | | | | Number of replications or sequence repeats (DSSAT NREPS); imported, not used by the model.
ISimI | Start code | | | | Start-of-simulation code (DSSAT START); imported, not used by the model.
SYear | Start year | yr | 1800 | 2200 | Calendar year in which the simulation starts.
SDOY | Start day | d | 1 | 366 | Day of year on which the simulation starts.
Frop | Output interval | d | 1 | 366 | Results are written every Frop-th day.
SoilID | Soil ID | | | | Id of the soil (Soil_Base of a soil file).
StationID | Station ID | | | | Id of the weather station (Stations of a weather file).
WSTA | Weather file name | | | | Weather file the DSSAT experiment file names (DSSAT WSTA, e.g. UFGA8201 for UFGA8201.WTH); imported, named by a run that finds no weather.
ISwWat | Water balance | | | | Water balance switch: Y simulates soil water, N keeps it constant.
ISwNit | Nitrogen | | | | Nitrogen switch: Y simulates the soil C and N processes (needs the water balance).
ISwPho | Phosphorus | | | | Phosphorus switch: Y simulates soil P (needs nitrogen and water).
ISwSym | Symbiosis | | | | DSSAT symbiosis option; imported, not used by the model.
ISwPot | Potassium | | | | DSSAT potassium option; imported, not used by the model.
ISwDis | Diseases | | | | DSSAT pest and disease option; imported, not used by the model.
MeWth | Weather method | | | | DSSAT weather method code; imported, not used by the model.
MeSIC | Soil init. method | | | | DSSAT initial soil conditions method code; imported, not used by the model.
MeSLi | Light method | | | | DSSAT light interception method code; imported, not used by the model.
MeEvp | Evapotr. method | | | | DSSAT evapotranspiration method code; imported, not used by the model.
MeInf | Infiltration method | | | | DSSAT infiltration method code; imported, not used by the model.
MePho | Photosynth. method | | | | DSSAT photosynthesis method code; imported, not used by the model.
soilfp | Soil file | | | | Path of the soil file last chosen in the experiment editor.
weatherfp | Weather file | | | | Path of the weather file last chosen in the experiment editor.
"""

TABLES["Experiments_Notes"] = """
ExpID | Experiment ID | | | | Experiment id.
Notes | Notes | | | | Free notes on the experiment.
"""

TABLES["Rotation_Components"] = """
ExpID | Experiment ID | | | | Experiment id.
RcID | Component ID | | | | Rotation component id: the local time of its creation as yyyymmddhhmmss.
OrderNum | Order | | 1 | 999 | Position of the component in the rotation, 1..n; the run takes the components in this order and starts again with the first.
Title | Title | | | | Title of the component (for example the crop and season).
IPltI | Planting timing | | | | Planting: R or Y on the date of the planting row, A automatic within the window of Mgt_Planting_Auto, N none.
IIrrI | Irrigation timing | | | | Irrigation: R or Y on dates, D days after planting, A automatic to field capacity, F automatic with a fixed amount, N none.
IFerI | Fertilizer timing | | | | Fertilizer: R or Y on dates, D days after planting, A or F none scheduled, N none.
IResI | Residue timing | | | | Residue: R or Y on dates, D days after planting, A or F none scheduled, N none.
ITilI | Tillage timing | | | | Tillage: R or Y on dates, D days after planting, A none scheduled, N none.
IHarI | Harvest timing | | | | Harvest: R or Y on dates, D days after planting, A automatic after maturity (Mgt_Harvest_Auto), M or G at maturity without a harvest row.
"""

_YDOY = """
Year | Year | yr | | | Calendar year of the event (rows timed by date).
DOY | Day of year | d | | | Day of year of the event (rows timed by date).
DAP | Days after planting | d | | | Days after planting of the event (rows timed by days after planting).
"""

TABLES["Mgt_Planting"] = """
ExpID | Experiment ID | | | | Experiment id.
RcID | Component ID | | | | Rotation component id.
CropMod | Crop model | | | | S simple crop model, C complex crop model.
SpeciesID | Species | | | | Two-letter crop code of the crop file and of Crop_Par (MZ maize, WH wheat, ...).
CultivarID | Cultivar | | | | Cultivar of the complex crop model (Complex_Cultivar).
Year | Planting year | yr | 1800 | 2200 | Calendar year of planting.
DOY | Planting day | d | 1 | 366 | Day of year of planting.
EYear | Emergence year | yr | | | Year of observed emergence (DSSAT EDATE); imported, not used by the model.
EDOY | Emergence day | d | | | Day of year of observed emergence; imported, not used by the model.
PPop | Plant population | plants/m2 | 0.1 | 2000 | Plant population at planting.
PPoe | Population at emerg. | plants/m2 | | | Plant population at emergence (DSSAT PPOE); imported, not used by the model.
PlMe | Planting method | | | | DSSAT planting method (PLME); imported, not used by the model.
PlDs | Plant distribution | | | | DSSAT plant distribution (PLDS); imported, not used by the model.
RowSpc | Row spacing | cm | 1 | 500 | Distance between rows; enters the light extinction coefficient.
AZIR | Row direction | deg | | | Row azimuth from north (DSSAT PLRD); imported, not used by the model.
SDepth | Sowing depth | cm | 0 | 50 | Depth of the seed; sets the time to emergence and the first root layer.
SdWtPl | Seed weight | kg/ha | | | Planting material dry weight (DSSAT PLWT); imported, not used by the model.
SdAge | Transplant age | d | | | Age of transplants (DSSAT PAGE); imported, not used by the model.
ATemp | Transplant env. temp. | deg C | | | Temperature of the transplant environment (DSSAT PENV); imported, not used by the model.
PlPH | Plants per hill | | | | Plants per hill (DSSAT PLPH); imported, not used by the model.
"""

TABLES["Mgt_Planting_Auto"] = """
ExpID | Experiment ID | | | | Experiment id.
RcID | Component ID | | | | Rotation component id.
FYear | Window start year | yr | 1800 | 2200 | Year of the first day of the planting window.
FDOY | Window start day | d | 1 | 366 | Day of year of the first day of the planting window; planting is possible from the day after.
LYear | Window end year | yr | 1800 | 2200 | Year of the last day of the planting window.
LDOY | Window end day | d | 1 | 366 | Day of year of the last day of the planting window.
SwPltL | Min. soil water | % | 0 | 100 | Lowest plant-available soil water (percent of capacity over SwPltD) at which planting may happen.
SwPltH | Max. soil water | % | 0 | 100 | Highest plant-available soil water (percent of capacity over SwPltD) at which planting may happen.
SwPltD | Soil water depth | cm | 2 | 200 | Depth of soil over which the planting soil water is tested; 2 cm or less stops the run.
PTx | Max. soil temp. | deg C | -10 | 60 | Highest mean soil temperature of the top three layers at which planting may happen.
PTTn | Min. soil temp. | deg C | -10 | 60 | Lowest mean soil temperature of the top three layers at which planting may happen.
"""

TABLES["Mgt_Irrigation_App"] = """
ExpID | Experiment ID | | | | Experiment id.
RcID | Component ID | | | | Rotation component id.
""" + _YDOY + """
IrrCod | Irrigation code | | | | Irrigation operation (Irr_Par): IR001 to IR005 add water, IR006 sets the flood depth, IR009 the bund height.
Amt | Amount | mm | 0 | 1000 | Amount of water, flood depth or bund height, as the operation says.
"""

TABLES["Mgt_Irrigation_Auto"] = """
ExpID | Experiment ID | | | | Experiment id.
RcID | Component ID | | | | Rotation component id.
DSoil | Management depth | cm | 1 | 300 | Depth of soil whose available water decides automatic irrigation.
ThetaC | Threshold | % | 0 | 100 | Irrigation starts when the available water over DSoil falls below this percent of capacity.
AIrAm | Fixed amount | mm | 0 | 500 | Amount of each automatic irrigation when the timing code is F.
IAMe | Method | | | | Irrigation operation code of the automatic irrigation (Irr_Par).
EffIrr | Efficiency | - | | | Application efficiency (DSSAT EFIR); not used by the model.
IEPt | End point | % | | | Available water to which irrigation refills (DSSAT IEPT); not used by the model.
IOff | End of applications | | | | Growth stage code that ends automatic irrigation (DSSAT IOFF); not used by the model.
"""

TABLES["Mgt_Fertilizer_App"] = """
ExpID | Experiment ID | | | | Experiment id.
RcID | Component ID | | | | Rotation component id.
""" + _YDOY + """
IFType | Fertilizer material | | | | Fertilizer material code (Fert_Par), e.g. FE005 urea.
FerCode | Application method | | | | DSSAT application method code (FACD); not used by the model.
DFert | Depth | cm | 0 | 300 | Depth to which the worked-in part is spread.
ANFer | N applied | kg N/ha | 0 | 2000 | Nitrogen applied.
APFer | P applied | kg P/ha | 0 | 1000 | Phosphorus applied.
AKFer | K applied | kg K/ha | | | Potassium applied; not used by the model.
ACFer | Ca applied | kg/ha | | | Calcium applied (DSSAT FAMC); not used by the model.
AOFer | Other applied | kg/ha | | | Other elements applied (DSSAT FAMO); not used by the model.
FOCod | Other element code | | | | Code of the other element (DSSAT FOCD); not used by the model.
FerDecRt | Release rate | 1/d | 0 | 1 | Release rate of the fertilizer into the labile pools; 0 or empty takes the material's rate (Fert_Par).
VolN | Volatile N | % | 0 | 100 | Share of the surface N lost as ammonia; 0 or empty takes the material's share.
VolNRate | Volatilization rate | 1/d | 0 | 1 | Daily rate of the ammonia loss; 0 or empty takes the material's rate.
ACrbFer | C applied | kg C/ha | 0 | 100000 | Carbon applied with the fertilizer.
FInP | Incorporated | % | 0 | 100 | Share of the fertilizer worked into the soil; the rest stays on the surface.
"""

TABLES["Mgt_Fertilizer_Auto"] = """
ExpID | Experiment ID | | | | Experiment id.
RcID | Component ID | | | | Rotation component id.
DSoilN | N management depth | cm | | | Depth of soil whose N is tested (DSSAT NMDEP); not used by the model.
SoilNC | N threshold | % | | | N stress threshold that triggers fertilizing (DSSAT NMTHR); not used by the model.
SoilNX | N per application | kg N/ha | | | Amount per automatic application (DSSAT NAMNT); not used by the model.
NCode | N material | | | | Fertilizer material of automatic applications (DSSAT NCODE); not used by the model.
NEnd | End of applications | | | | Growth stage that ends automatic fertilizing (DSSAT NAOFF); not used by the model.
"""

TABLES["Mgt_Residue_App"] = """
ExpID | Experiment ID | | | | Experiment id.
RcID | Component ID | | | | Rotation component id.
""" + _YDOY + """
ResCode | Residue type | | | | Residue or organic fertilizer code (Residue_Par), e.g. RE001 crop residue.
Residue | Amount | kg/ha | 0 | 200000 | Dry matter applied.
ResN | N content | % | | 20 | N content of the dry matter; 0 or empty takes the residue type's.
ResP | P content | % | | 10 | P content of the dry matter; 0 or empty takes the residue type's.
ResK | K content | % | | | K content of the dry matter; not used by the model.
RInP | Incorporated | % | 0 | 100 | Share of the residue worked into the soil; the rest stays on the surface.
DepRes | Depth | cm | 0 | 300 | Depth to which the worked-in part is spread.
ResC | C content | % | | 60 | C content of the dry matter; 0 or empty takes the residue type's.
"""

TABLES["Mgt_Residue_Auto"] = """
ExpID | Experiment ID | | | | Experiment id.
RcID | Component ID | | | | Rotation component id.
RIP | Incorporated | % | | | Share of the residue incorporated (DSSAT RIPCN); not used by the model.
NResDL | Days after harvest | d | | | Days after harvest of the incorporation (DSSAT RTIME); not used by the model.
DResMG | Depth | cm | | | Incorporation depth (DSSAT RIDEP); not used by the model.
"""

TABLES["Mgt_Tillage_App"] = """
ExpID | Experiment ID | | | | Experiment id.
RcID | Component ID | | | | Rotation component id.
""" + _YDOY + """
TImpl | Implement | | | | Tillage implement code (Till_Par), e.g. TI003 moldboard plow.
TDep | Tillage depth | cm | 0 | 100 | Depth worked by the implement.
"""

_ENV = [("Day", "Day length", "h"), ("Rad", "Radiation", "MJ/m2/d"), ("Tx", "Max. temperature", "deg C"),
        ("Tn", "Min. temperature", "deg C"), ("Prc", "Precipitation", "mm"), ("CO2", "CO2", "vpm"),
        ("Dpt", "Dew point", "deg C"), ("Wnd", "Wind", "km/d")]
TABLES["Mgt_EnvMod_App"] = (
    "\nExpID | Experiment ID | | | | Experiment id.\nRcID | Component ID | | | | Rotation component id.\n"
    + _YDOY
    + "".join(f"{p}Fac | {s} operator | | | | How {s.lower()} is changed: A add, S subtract, M multiply, R replace.\n"
              f"{p}Adj | {s} value | {u} | | | Value that the operator applies to {s.lower()}"
              f"{'' if p in ('Day', 'Rad', 'Tx', 'Tn', 'Prc') else ' (not used by the model)'}.\n"
              for p, s, u in _ENV))

TABLES["Mgt_Harvest_App"] = """
ExpID | Experiment ID | | | | Experiment id.
RcID | Component ID | | | | Rotation component id.
""" + _YDOY + """
HStg | Harvest stage | | | | DSSAT growth stage of harvest (HSTG); not used by the model.
HCom | Harvest component | | | | DSSAT harvested component (HCOM); not used by the model.
HSiz | Harvest size | | | | DSSAT harvest size group (HSIZE); not used by the model.
HPc | Harvest percent | % | | | DSSAT harvest percentage (HPC); not used by the model.
HBPc | By-product removed | % | -99 | 100 | Share of the above-ground by-product removed from the field at harvest (-90 or less counts as 0).
HKnDnPc | By-product knocked down | % | -99 | 100 | Share of the by-product left in the field that is knocked down onto the surface (-90 or less counts as 0).
"""

TABLES["Mgt_Harvest_Auto"] = """
ExpID | Experiment ID | | | | Experiment id.
RcID | Component ID | | | | Rotation component id.
HLYear | Latest harvest year | yr | 1800 | 2200 | Year of the latest harvest date.
HLDOY | Latest harvest day | d | 1 | 366 | Day of year of the latest harvest date.
HDlay | Days after maturity | d | 1 | 365 | Days after maturity at which the crop is harvested; 0 or empty never harvests.
HPP | Harvest percent | % | | | DSSAT harvest percentage of the product (HPP); not used by the model.
HRP | By-product percent | % | | | DSSAT harvest percentage of the by-product (HRP); not used by the model.
"""

TABLES["Mgt_Chemical_App"] = """
ExpID | Experiment ID | | | | Experiment id.
RcID | Component ID | | | | Rotation component id.
""" + _YDOY + """
ChCod | Chemical | | | | DSSAT chemical material code; imported, not used by the model.
ChAmt | Amount | kg/ha | | | Amount of chemical; imported, not used by the model.
ChMet | Method | | | | DSSAT application method; imported, not used by the model.
ChDep | Depth | cm | | | Application depth; imported, not used by the model.
ChT | Target | | | | DSSAT chemical target code; imported, not used by the model.
"""

TABLES["Mgt_SoilAnalysis"] = """
ExpID | Experiment ID | | | | Experiment id.
RcID | Component ID | | | | Rotation component id.
Year | Year | yr | | | Year of the soil analysis.
DOY | Day of year | d | | | Day of year of the soil analysis.
SMHB | pH method | | | | DSSAT pH in buffer determination method; imported, not used by the model.
SMPX | P method | | | | DSSAT phosphorus determination method; imported, not used by the model.
SMKE | K method | | | | DSSAT potassium determination method; imported, not used by the model.
"""

TABLES["Mgt_SoilAnalysis_Lay"] = """
ExpID | Experiment ID | | | | Experiment id.
RcID | Component ID | | | | Rotation component id.
SABL | Layer bottom | cm | | | Bottom depth of the analysed layer; imported, not used by the model.
SADM | Bulk density | g/cm3 | | | Bulk density, moist; imported, not used by the model.
SAOC | Organic C | % | | | Organic carbon; imported, not used by the model.
SANI | Total N | % | | | Total nitrogen; imported, not used by the model.
SAPHW | pH in water | | | | pH in water; imported, not used by the model.
SAPHB | pH in buffer | | | | pH in buffer; imported, not used by the model.
SAPX | Extractable P | ppm | | | Extractable phosphorus; imported, not used by the model.
SAKE | Exchangeable K | cmol/kg | | | Exchangeable potassium; imported, not used by the model.
"""

TABLES["Mgt_InitialCond"] = """
ExpID | Experiment ID | | | | Experiment id.
PrCrop | Previous crop | | | | Crop code of the previous crop (Crop_Par): the composition of its residues.
WResR | Root residue | kg/ha | | 50000 | Dry matter of the previous crop's roots in the soil at the start.
WREsND | Nodule residue | kg/ha | | | Nodule residue of the previous crop (DSSAT ICND); imported, not used by the model.
WResAG | Above-ground residue | kg/ha | | 100000 | Dry matter of the previous crop's above-ground residue at the start.
EfInoc | Rhizobia number | | | | Rhizobia number (DSSAT ICRN); imported, not used by the model.
EfNFix | Rhizobia effect. | | | | Rhizobia effectiveness (DSSAT ICRE); imported, not used by the model.
KnDnFrac | Knocked down | - | 0 | 1 | Share of the above-ground residue lying on the surface at the start; the rest stands (default 1).
TImpl | Initial tillage | | | | Implement of a tillage at the start of the run (Till_Par); "-" for none.
TDep | Initial tillage depth | cm | | 100 | Depth of the initial tillage.
Fldd | Flood depth | mm | | | Initial flood depth.
Sfdrn | Drain setting | | | | Drain setting of the water balance.
"""

TABLES["Mgt_InitialCond_Lay"] = """
ExpID | Experiment ID | | | | Experiment id.
DLayrI | Layer bottom | cm | | | Bottom depth of the layer of initial conditions.
SWInit | Soil water | cm3/cm3 | | | Initial volumetric soil water of the layer.
INinorg | Inorganic N | ppm | | | Initial inorganic N (ammonium plus nitrate) of the layer.
TotP | Total P | ppm | | | Total phosphorus of the layer.
P_ActIno | Active inorganic P | ppm | | | Initial active inorganic phosphorus of the layer.
P_SloIno | Slow inorganic P | ppm | | | Initial slow inorganic phosphorus of the layer.
P_Labile | Labile P | ppm | | | Initial labile phosphorus of the layer.
"""

TABLES["Measured_Data"] = """
ExpID | Experiment ID | | | | Experiment id.
FieldName | Variable | | | | Name of the measured variable; ideally the results field it is compared with.
Date | Date | | | | Day of the observation.
Value | Value | | | | Observed value, in the units of the results field.
"""

TABLES["Measured_Data_Notes"] = """
ExpID | Experiment ID | | | | Experiment id.
Notes | Notes | | | | Notes on the measured data of the experiment.
"""

_SOIL_BASE = """
SoilID | Soil ID | | | | Soil id, 1 to 10 characters, unique in the file.
SlSour | Source | | | | Source of the soil data.
SlTx | Texture | | | | Texture class code of the surface (DSSAT: C, CL, L, LS, S, SC, SCL, SI, SIC, SICL, SIL, SL).
SlDp | Depth | cm | 1 | 1000 | Depth of the soil profile.
SlDesc | Description | | | | Title of the soil (at most 50 characters).
SSite | Site | | | | Site of the profile.
SCount | Country | | | | Country.
SLat | Latitude | deg | | | Latitude, north positive (the run takes the station's).
SLong | Longitude | deg | | | Longitude, east positive.
Tacon | Classification | | | | Taxonomic family of the soil.
SCom | Colour | | | | Colour of the moist soil surface (DSSAT code).
SAlb | Albedo | - | 0.02 | 0.5 | Albedo of the bare soil.
U | Evaporation limit | mm | 1 | 40 | Upper limit of stage 1 soil evaporation.
SWCON | Drainage rate | 1/d | 0.01 | 1 | Fraction of the water above field capacity that drains per day.
CN2 | Curve number | - | 25 | 100 | Runoff curve number (SCS) of the bare soil.
Slnf | Mineralization factor | - | 0 | 1 | Mineralization factor of the soil (DSSAT SLNF).
Slpf | Photosynthesis factor | - | 0 | 1 | Soil fertility factor of photosynthesis (DSSAT SLPF).
Smhb | pH method | | | | pH in buffer determination method (DSSAT code).
Smpx | P method | | | | Phosphorus determination method (DSSAT code).
Smke | K method | | | | Potassium determination method (DSSAT code).
PondMax | Max. ponding | mm | 0 | 1000 | Largest depth of water the surface holds before runoff.
"""
TABLES["Soil_Base"] = _SOIL_BASE

_SOIL_LAYERS = """
SoilID | Soil ID | | | | Soil id.
Zlyr | Layer bottom | cm | 1 | 1000 | Bottom depth of the layer.
MH | Master horizon | | | | Master horizon of the layer.
LL | Lower limit | cm3/cm3 | 0.005 | 0.6 | Lower limit of plant-available water (wilting point).
DUL | Drained upper limit | cm3/cm3 | 0.01 | 0.75 | Drained upper limit (field capacity).
SAT | Saturation | cm3/cm3 | 0.1 | 0.85 | Saturated water content.
SHF | Root growth factor | - | 0 | 1 | Relative root growth in the layer.
SWCN | Sat. conductivity | cm/h | 0 | 100 | Saturated hydraulic conductivity.
BD | Bulk density | g/cm3 | 0.1 | 2.2 | Bulk density of the moist soil.
OC | Organic C | % | 0 | 60 | Organic carbon.
Clay | Clay | % | 0 | 100 | Clay (< 0.002 mm).
Silt | Silt | % | 0 | 100 | Silt (0.002 to 0.05 mm).
Stones | Coarse fraction | % | | | Coarse fragments (> 2 mm).
TotN | Total N | % | 0 | 5 | Total nitrogen.
pH | pH in water | | 2 | 11 | pH in water.
pHKcl | pH in buffer | | | | pH in buffer (KCl).
CEC | CEC | cmol/kg | | | Cation exchange capacity.
SBioDepF | Biology depth factor | - | 0 | 1 | Depth factor of the soil biology: multiplies the decay rates of the layer.
KsMtrx | Matrix conductivity | cm/h | 0 | 100 | Saturated conductivity of the soil matrix.
P_ActIno | Active inorganic P | ppm | 0 | 5000 | Initial active inorganic phosphorus.
P_SloIno | Slow inorganic P | ppm | 0 | 5000 | Initial slow (stable) inorganic phosphorus.
P_Labile | Labile P | ppm | 0 | 1000 | Initial labile phosphorus.
TotP | Total P | ppm | | | Total phosphorus.
CaCO | CaCO3 | % | | | Calcium carbonate.
ExtAl | Extractable Al | cmol/kg | | | Extractable aluminium.
ExtFe | Extractable Fe | ppm | | | Extractable iron.
ExtMn | Extractable Mn | ppm | | | Extractable manganese.
TotBas | Base saturation | cmol/kg | | | Total bases.
ExK | Exchangeable K | cmol/kg | | | Exchangeable potassium.
ExMg | Exchangeable Mg | cmol/kg | | | Exchangeable magnesium.
ExNa | Exchangeable Na | cmol/kg | | | Exchangeable sodium.
ExTs | Extractable S | ppm | | | Extractable sulphur.
Slec | Electric conductivity | dS/m | | | Electric conductivity.
"""
TABLES["Soil_Layers"] = _SOIL_LAYERS

# The soil builder's scratch tables hold the same fields as the soil tables.
TABLES["BuildSoilBase"] = "\n".join(
    line for line in _SOIL_BASE.splitlines() if not line.startswith("SlSour "))
TABLES["BuildSoilLayers"] = "LayerNum | Layer | | 1 | 20 | Number of the layer, from 1 at the surface.\n" + "\n".join(
    line for line in _SOIL_LAYERS.splitlines()
    if line.split(" |")[0] in ("Zlyr", "SHF", "BD", "OC", "Clay", "Silt", "Stones", "pH", "SBioDepF"))

_SIMPLE_CROP = """
SpeciesID | Species | | | | Two-letter crop code (DSSAT), also the Code of Crop_Par.
relTT@P1 | Rel. TT point 1 | - | 0 | 1 | Relative thermal time of the first point of the leaf-area curve.
relLAI@P1 | Rel. LAI point 1 | - | 0 | 1 | Relative LAI (share of LAImax) at the first point.
relTT@P2 | Rel. TT point 2 | - | 0 | 1 | Relative thermal time of the second point of the leaf-area curve.
relLAI@P2 | Rel. LAI point 2 | - | 0 | 1 | Relative LAI at the second point.
LAImax | Max. LAI | m2/m2 | 0 | 12 | Largest leaf area index.
RUEmax | Max. RUE | g/MJ | 0 | 6 | Radiation use efficiency: dry matter per MJ of intercepted PAR.
relTT@Sn | Rel. TT senescence | - | 0 | 0.99 | Relative thermal time at which LAI and RUE start to decline (below 1).
SnParLAI | LAI decline exponent | - | 0 | 10 | Exponent of the LAI decline after relTT@Sn (1 linear).
SnParRUE | RUE decline exponent | - | 0 | 10 | Exponent of the RUE decline after relTT@Sn.
TbaseDev | Base temperature | deg C | -5 | 25 | Base temperature of development.
ToptDev | Optimum temperature | deg C | 10 | 45 | Temperature above which development does not speed up.
TTtoGerm | TT to germination | deg C d | 0 | 1000 | Thermal time from sowing to germination.
TTtoMatr | TT to maturity | deg C d | 100 | 6000 | Thermal time from sowing to maturity.
EmgInter | Emergence intercept | deg C d | 0 | 1000 | Thermal time from germination to emergence at zero sowing depth.
EmgSlope | Emergence slope | deg C d/cm | 0 | 100 | Additional thermal time to emergence per cm of sowing depth.
HrvIndex | Harvest index | - | 0 | 1 | Share of the above-ground mass that is harvested product.
PlntN@Em | Plant N at emergence | g/g | 0 | 0.1 | Critical N concentration of the plant at emergence.
PlntN@Hf | Plant N half-way | g/g | 0 | 0.1 | Critical N concentration of the plant at relative thermal time 0.5.
PlntN@Mt | Plant N at maturity | g/g | 0 | 0.1 | Critical N concentration of the plant at maturity.
GrnN@Mt | Grain N at maturity | g/g | 0 | 0.1 | N concentration of the harvested product at maturity.
PlntP@Em | Plant P at emergence | g/g | 0 | 0.02 | Critical P concentration of the plant at emergence.
PlntP@Hf | Plant P half-way | g/g | 0 | 0.02 | Critical P concentration of the plant at relative thermal time 0.5.
PlntP@Mt | Plant P at maturity | g/g | 0 | 0.02 | Critical P concentration of the plant at maturity.
GrnP@Mt | Grain P at maturity | g/g | 0 | 0.02 | P concentration of the harvested product at maturity.
ISWSYM | N fixation | | | | Y when the species fixes nitrogen (its N_Fix row is read), N when not.
"""
# The crop editor's grid looks its columns up as "Crop_Simple"; the validation
# looks them up as "Simple_Crop". Both carry the same rows.
TABLES["Crop_Simple"] = _SIMPLE_CROP
TABLES["Simple_Crop"] = _SIMPLE_CROP

TABLES["N_Fix"] = """
SpeciesID | Species | | | | Crop code of the nitrogen-fixing species.
TTFIX | TT to fixation | deg C d | 0 | 3000 | Thermal time from sowing after which the nodules fix nitrogen.
RFIXN | Fixation cost | g CH2O/g N | 0 | 10 | Cost of fixation against the daily fixation capacity; 0 leaves fixation unlimited.
CtoNod | Assimilate to nodules | - | 0 | 1 | Share of the day's assimilate that goes to nodule growth.
"""

TABLES["Complex_Species_Base"] = """
SpeciesID | Species | | | | Crop code; MZ (maize), WH (wheat) and BA (barley) have their own phenology.
LEtg | LE to germination | LE | 0 | 10 | Leaf equivalents from sowing to germination.
TbaseD | Base temperature | deg C | -5 | 25 | Base temperature of development.
ToptD | Optimum temperature | deg C | 10 | 45 | Temperature above which development does not speed up.
ToptP | Photosynth. optimum | deg C | 5 | 45 | Optimum of the day's weighted mean temperature (0.7 max + 0.3 min) for photosynthesis.
RUE | RUE | g/MJ | 0 | 6 | Assimilate per MJ of intercepted PAR.
LEsec | Start of senescence | LE | 0 | 40 | Leaf equivalents after which leaves senesce.
lncsf | Senescence rate | LE/LE | 0 | 2 | Leaves senescing per new leaf equivalent in phases 1 and 2.
SLWmax | Max. specific leaf wt. | g/cm2 | 0 | 0.05 | Largest specific leaf weight.
Phase3 | Ear growth length | LE | 0 | 30 | Length of phase 3 (ear growth) in leaf equivalents.
LEear | Kernel window | LE | 0 | 30 | Leaf equivalents before the end of phase 3 at which the kernel-setting window opens.
Kf | Extinction base | - | 0 | 3 | Base light extinction coefficient, reduced by row spacing and population.
glfmat | Green at maturity | - | 0 | 1 | Share of the final leaf number still green at maturity.
EmgInt | Emergence intercept | LE | 0 | 10 | Leaf equivalents from germination to emergence at zero sowing depth.
EmgSlp | Emergence slope | LE/cm | 0 | 2 | Additional leaf equivalents to emergence per cm of sowing depth.
PhotoC | Photoperiod coeff. | - | 0 | 0.1 | Photoperiod coefficient of the phyllochron (wheat, barley).
ISWSYM | N fixation | | | | Y when the species fixes nitrogen (its N_Fix row is read).
PARtK | Kernel PAR threshold | MJ/m2 | 0 | 500 | Intercepted PAR in the kernel window below which no kernel is set.
PARtE | Ear PAR threshold | MJ/m2 | 0 | 500 | Intercepted PAR above which tiller ears form.
"""

TABLES["Complex_Species_Phases"] = """
SpeciesID | Species | | | | Crop code.
Label | Phase label | | | | L01.. one row per leaf; FL-05..FL-00 leaves still to appear before the final leaf; EG0.00..EG1.00 ear growth and GG0.00..GG1.00 grain fill at that relative progress.
PhylF | Phyllochron factor | - | 0 | 5 | Multiplies the cultivar's phyllochron.
Tswch | Temperature switch | | | | A: development from the day's maximum and minimum air temperature; C: from the day-time and night-time means.
TopSk | Shoot sink | g/LE | 0 | 100 | Assimilate demanded per plant per leaf equivalent.
Slwf | Specific leaf wt. factor | - | 0 | 1 | Specific leaf weight as a share of SLWmax.
LeafF | Leaf share | - | 0 | 1 | Share of the shoot's growth to leaves.
StemF | Stem share | - | 0 | 1 | Share of the shoot's growth to the structural stem; LeafF + StemF + GRF = 1.
GRF | Grain share | - | 0 | 1 | Share of the shoot's growth to ears and grain.
RTF | Root factor | - | 0 | 5 | Root growth relative to shoot growth.
ResF | Reserve capacity | - | 0 | 1 | Stem reserve capacity as a share of the structural stem mass.
MxTiS | Tiller sink | - | 0 | 10 | Sink of the tillers relative to the main shoot (0: no tillers).
RlNVg | Rel. N vegetative | - | 0 | 1 | N concentration of the vegetative parts as a share of MxNVg.
RlNKr | Rel. N kernels | - | 0 | 1 | N concentration of the kernels as a share of MxNKr.
RlPVg | Rel. P vegetative | - | 0 | 1 | P concentration of the vegetative parts as a share of MxPVg.
RlPKr | Rel. P kernels | - | 0 | 1 | P concentration of the kernels as a share of MxPKr.
"""

TABLES["Complex_Species_TempFactors"] = """
SpeciesID | Species | | | | Crop code.
TRF | Response | | | | Name of the temperature response; the model reads "Grain Growth".
X | Temperature | deg C | -20 | 60 | Temperature of the point (the day's mean for grain growth).
Y | Factor | - | 0 | 1 | Response at that temperature.
"""

TABLES["Complex_Cultivar"] = """
SpeciesID | Species | | | | Crop code.
CultivarID | Cultivar | | | | Cultivar id.
Vcoef | Vernalization | d | 0 | 100 | Days of optimal vernalization needed (wheat, barley).
LT50c | Hardiness | deg C | -40 | 0 | Crown temperature killing half the plants when fully hardened (wheat, barley).
PhLow | Photoperiod (maize) | h | 0 | 24 | Day length above which maize induction is delayed.
PhHig | Photoperiod (wheat) | h | 0 | 24 | Day length of reference of the induction of wheat and barley.
DelpH | Photoperiod delay | d/h | -20 | 20 | Days of delay of induction per hour of day length beyond the reference.
LEJuv | Juvenile phase | LE | 0 | 30 | Leaf equivalents of the juvenile phase (maize).
KrNPt | Potential kernels | kernels/ear | 0 | 2000 | Potential kernel number of an ear.
KrSEf | Kernel set efficiency | m2/MJ | 0 | 1 | Rate at which kernel set approaches its potential with intercepted PAR.
BrnCo | Barrenness coeff. | m2/MJ | 0 | 1 | Barrenness coefficient of ear formation.
Prolf | Prolific | | | | Not 0: up to three ears on the main shoot.
EaNPt | Potential ears | ears/plant | 0 | 20 | Potential number of ears per plant (main shoot and tillers).
EaSEf | Ear set efficiency | m2/MJ | 0 | 1 | Rate at which tiller ear number approaches its potential with intercepted PAR.
LEgg | Grain fill length | LE | 0 | 50 | Length of grain fill (phase 4) in leaf equivalents.
krPGR | Kernel growth rate | g/kernel/d | 0 | 0.05 | Potential growth of one kernel per day.
phyll | Phyllochron | deg C d | 10 | 200 | Thermal time per leaf equivalent.
Phy14 | Phyllochron at 14 h | deg C d | 10 | 200 | Phyllochron at a 14-hour day (wheat, barley).
MnNMlt | Min. N multiplier | - | 0 | 1 | Minimum N concentration as a share of the critical one.
MxNVg | Max. N vegetative | g/g | 0 | 0.1 | Largest N concentration of the vegetative parts.
MxNKr | Max. N kernels | g/g | 0 | 0.1 | Largest N concentration of the kernels.
MnPMlt | Min. P multiplier | - | 0 | 1 | Minimum P concentration as a share of the critical one.
MxPVg | Max. P vegetative | g/g | 0 | 0.02 | Largest P concentration of the vegetative parts.
MxPKr | Max. P kernels | g/g | 0 | 0.02 | Largest P concentration of the kernels.
"""

TABLES["Stations"] = """
StationID | Station ID | | | | Station id, at most 4 characters.
Station_Name | Name | | | | Name of the station.
Lat | Latitude | deg | -90 | 90 | Latitude, north positive.
Long | Longitude | deg | -180 | 180 | Longitude, east positive.
Elev | Elevation | m | -500 | 9000 | Elevation above sea level.
tav | Mean temperature | deg C | -50 | 50 | Annual average air temperature.
amp | Temperature amplitude | deg C | 0 | 100 | Annual amplitude of the monthly mean temperatures.
tmht | Temp. height | m | | | Height of the temperature measurement.
wmht | Wind height | m | | | Height of the wind measurement.
"""

TABLES["Storm_Intensity"] = """
StationID | Station ID | | | | Station id.
Month | Month | | 1 | 12 | Month of the year.
SIValue | Storm intensity | - | | | Storm intensity of the month (-0.1 for a new station: the run's defaults).
"""

TABLES["Weather"] = """
StationID | Station ID | | | | Station id.
Year | Year | yr | | | Calendar year.
DOY | Day of year | d | | | Day of year.
SRAD | Solar radiation | MJ/m2/d | 0 | 50 | Daily global solar radiation.
TMAX | Max. temperature | deg C | -60 | 60 | Daily maximum air temperature (below -90: missing).
TMIN | Min. temperature | deg C | -70 | 50 | Daily minimum air temperature (below -90: missing).
RAIN | Rain | mm | 0 | 1000 | Daily precipitation.
DEWP | Dew point | deg C | | | Daily mean dew point temperature.
WIND | Wind run | km/d | | | Daily wind run.
PAR | PAR | mol/m2/d | | | Daily photosynthetically active radiation.
"""

TABLES["HourlyRain"] = """
StationID | Station ID | | | | Station id.
Year | Year | yr | | | Calendar year.
DOY | Day of year | d | | | Day of year.
Hour | Hour | h | 1 | 24 | Hour of the day.
HrPrecip | Rain | mm | 0 | 300 | Precipitation of the hour.
"""

TABLES["Skipped_Lines"] = """
StationID | Station ID | | | | Station id the weather import wrote the file's days under.
PrevYear | Year before | yr | | | Year of the day the import read last before lines it could not read (empty: none).
PrevDOY | Day before | d | | | Day of year of the day read last before the lines.
NextYear | Year after | yr | | | Year of the day the import read first after lines it could not read (empty: none).
NextDOY | Day after | d | | | Day of year of the day read first after the lines.
"""

TABLES["Crop_Par"] = """
Code | Crop code | | | | Two-letter DSSAT crop code.
Name | Name | | | | Name of the crop.
RootC | Root C | % | 0 | 60 | Carbon of the root dry matter.
RootN | Root N | % | 0 | 10 | Nitrogen of the root dry matter.
RootP | Root P | % | 0 | 2 | Phosphorus of the root dry matter.
RootSloC | Root slow C | % | 0 | 100 | Slowly decomposing share of the root C.
RootIntC | Root intermediate C | % | 0 | 100 | Intermediate share of the root C (the rest is rapid).
RootSloN | Root slow N | % | 0 | 100 | Share of the root N going with the slow fraction.
VegC | Shoot C | % | 0 | 60 | Carbon of the above-ground residue.
VegN | Shoot N | % | 0 | 10 | Nitrogen of the above-ground residue.
VegP | Shoot P | % | 0 | 2 | Phosphorus of the above-ground residue.
VegSloC | Shoot slow C | % | 0 | 100 | Slowly decomposing share of the above-ground residue C.
VegIntC | Shoot intermediate C | % | 0 | 100 | Intermediate share of the above-ground residue C.
VegSloN | Shoot slow N | % | 0 | 100 | Share of the above-ground residue N going with the slow fraction.
"""

TABLES["Fert_Par"] = """
Code | Material code | | | | DSSAT fertilizer material code (FE...).
Name | Name | | | | Name of the material.
NO3Frac | Nitrate share | - | 0 | 1 | Share of the material's N as nitrate.
NH4Frac | Ammonium share | - | 0 | 1 | Share of the material's N as ammonium.
UreaFrac | Urea share | - | 0 | 1 | Share of the material's N as urea; weights the urea hydrolysis rate.
FerDecRt | Release rate | 1/d | 0 | 1 | Release of the applied material into the labile pools.
VolN | Volatile N | % | 0 | 100 | Share of the surface N lost as ammonia.
VolNRate | Volatilization rate | 1/d | 0 | 1 | Daily rate of the ammonia loss.
"""

TABLES["Irr_Par"] = """
Code | Irrigation code | | | | DSSAT irrigation operation code (IR...).
Name | Name | | | | Name of the operation and unit of its amount.
"""

TABLES["Residue_Par"] = """
Code | Residue code | | | | DSSAT residue code (RE...).
Name | Name | | | | Name of the residue or organic fertilizer.
VolNRate | Volatilization rate | 1/d | 0 | 1 | Daily rate of the ammonia loss from surface residue.
ResC | C content | % | 0 | 60 | Carbon of the dry matter.
ResN | N content | % | 0 | 20 | Nitrogen of the dry matter.
ResP | P content | % | 0 | 10 | Phosphorus of the dry matter.
SlowC | Slow C | % | 0 | 100 | Slowly decomposing share of the C.
IntermdC | Intermediate C | % | 0 | 100 | Intermediate share of the C (the rest is rapid).
SlowN | Slow N | % | 0 | 100 | Share of the N going with the slow fraction.
VolN | Volatile N | % | 0 | 100 | Share of the surface N lost as ammonia.
"""

TABLES["Till_Par"] = """
Code | Implement code | | | | DSSAT tillage implement code (TI...).
Name | Name | | | | Name of the implement.
BDFac | Loosening | - | 0 | 1 | Relative lowering of the bulk density at the surface.
KsMcFac | Conductivity gain | - | 0 | 10 | Relative rise of the saturated conductivity at the surface.
PondFac | Surface storage | cm | 0 | 20 | Surface storage left by the implement.
MixFrac | Mixing efficiency | - | 0 | 1 | Mixing of the tilled depth, 0 none .. 1 complete.
KnDnFrac | Knock-down | - | 0 | 1 | Share of the standing residue knocked down.
DecomFac | Decomposition boost | - | 0 | 10 | Strength of the tillage boost of decomposition.
"""

TABLES["Soil_Bio_Kinetic_Par"] = """
Element | Element | | | | C, N or P.
ActInorg | Active inorganic rate | 1/d | 0 | 1 | Decay rate of the active inorganic pool (C: carbonate; P: active mineral P).
ActOrg | Active organic rate | 1/d | 0 | 1 | Decay rate of the active soil organic matter (C row); slow and resistant rates derive from it.
SloInorg | Slow inorganic rate | 1/d | 0 | 1 | Release rate of the slow inorganic pool into the active one (C row).
SloFOMAb | Surface slow FOM rate | 1/d | 0 | 1 | Decay rate of slow fresh organic matter above ground (C row).
SloFOMBl | Soil slow FOM rate | 1/d | 0 | 1 | Decay rate of slow fresh organic matter in the soil (C row).
ActI2CO2 | Active inorg. to CO2 | - | 0 | 1 | Share of the decayed active inorganic C lost as CO2.
ActO2CO2 | Active org. to CO2 | - | 0 | 1 | Share of the decayed active organic C lost as CO2 (the rest goes to the slow pool).
SloO2CO2 | Slow org. to CO2 | - | 0 | 1 | Share of the decayed slow organic C lost as CO2 (the rest goes to the resistant pool).
Rapd2CO2 | Rapid FOM to CO2 | - | 0 | 1 | Share of the decayed rapid fresh organic C lost as CO2.
Intr2CO2 | Intermediate FOM to CO2 | - | 0 | 1 | Share of the decayed intermediate fresh organic C lost as CO2.
Slow2CO2 | Slow FOM to CO2 | - | 0 | 1 | Share of the decayed slow fresh organic C lost as CO2.
Mlch2Sl | Surface to soil | 1/d | 0 | 1 | Transfer rate of surface soil organic matter into layer 1.
Labile | Labile loss rate | 1/d | 0 | 1 | Loss rate of the labile pool (N row: denitrification near saturation).
LabInSol | Labile in solution | - | 0 | 1 | Share of the labile pool in solution (N, P rows).
ActIn2Lb | Active inorg. to labile | 1/d | 0 | 1 | Part of the active inorganic P rate that goes to the labile pool (P row).
"""

TABLES["Charts"] = """
ChartID | Chart ID | | | | Id of the chart definition (yyyymmddhhmmss).
Title | Title | | | | Title of the chart.
XAxis | X axis | | | | Results field on the X axis.
Type | Chart type | | | | 0 bar, 1 line, 2 XY.
3D | 3D | | | | 1 for a 3D chart (not offered).
"""

TABLES["Chart-Modules"] = """
ChartID | Chart ID | | | | Id of the chart definition.
Module | Module | | | | A module ticked in the definition.
"""

TABLES["Chart-Fields"] = """
ChartID | Chart ID | | | | Id of the chart definition.
Field | Field | | | | A ticked field, as the results tree shows it (short name, layer mark, units).
"""

TABLES["Data_Dictionary"] = """
Module | Module | | | | Group of a results field in the results tree; "Main" marks the X-axis fields.
Table | Table | | | | Table name as the windows give it ("Crop_Simple" for the simple crop grid).
Field | Field | | | | Field name.
Short | Short name | | | | Short display name.
Units | Units | | | | Units of the field.
Comments | Comments | | | | Description of the field.
Min | Minimum | | | | Smallest valid value, tested by the validation and the soil builder.
Max | Maximum | | | | Largest valid value, tested by the validation and the soil builder.
GraphType | Graph type | | | | "LAYER" marks a results field given per layer.
"""

TABLES["Data_Field_Choices"] = """
Field | Field | | | | Field name the valid value belongs to (in every table).
ValueStr | Value | | | | One valid value.
Desc | Description | | | | Meaning of the value.
"""

TABLES["Version_Control"] = """
Version | Version | | | | Release number of the file structure.
ReleaseDate | Release date | | | | Day of the release.
"""


# Results catalogue: "Field | Module | Short | Units | Comments". Masses of
# crops and pools are kg/ha; water in mm. A Module left empty keeps the field
# out of the results tree (ids).
RESULTS = """
ExpID | | Experiment ID | | Experiment id.
RcID | | Component ID | | Rotation component growing that day.
Date | Main | Date | | Date of the output day.
Year | Main | Year | yr | Calendar year.
DOY | Main | Day of year | d | Day of year.
cDay | Main | Day of run | d | Day count of the run.
DAP | Main | Days after planting | d | Days after planting of the current crop.
SRAA | Weather | Solar radiation | MJ/m2/d | Daily solar radiation.
TMXA | Weather | Max. temperature | deg C | Daily maximum air temperature.
TMNA | Weather | Min. temperature | deg C | Daily minimum air temperature.
Rain | Weather | Rain | mm | Rain of the day.
PREC | Weather | Precipitation, cumul. | mm | Precipitation since the start of the run.
EOAD | Water | Potential ET | mm/d | Potential evapotranspiration of the day.
EPAD | Water | Transpiration | mm/d | Plant transpiration of the day.
EPAC | Water | Transpiration, cumul. | mm | Plant transpiration since the start of the run.
ESAD | Water | Soil evaporation | mm/d | Soil evaporation of the day.
ESAC | Water | Soil evaporation, cumul. | mm | Soil evaporation since the start of the run.
ETAD | Water | Evapotranspiration | mm/d | Transpiration plus soil evaporation of the day.
ETAC | Water | Evapotranspiration, cumul. | mm | Evapotranspiration since the start of the run.
SWXD | Water | Extractable water | mm | Plant-extractable water of the profile.
ROFC | Water | Runoff, cumul. | mm | Runoff since the start of the run.
DRNC | Water | Drainage, cumul. | mm | Drainage below the profile since the start of the run.
IRRC | Water | Irrigation, cumul. | mm | Irrigation since the start of the run.
POND | Water | Ponded water | mm | Water ponded on the surface.
PONDMX | Water | Max. ponding | mm | Current maximum ponding depth of the surface.
RelatvTT | Crop | Relative TT | - | Relative thermal time of the simple crop (0 sowing, 1 maturity).
dThrTime | Crop | Thermal time | deg C d | Thermal time of the day (simple crop).
leafEq | Crop | Leaf equivalents | LE | Leaf equivalents of the complex crop's current count.
PhaseDes | Crop | Phase | | Current phase of the complex crop.
LAI | Crop | LAI | m2/m2 | Leaf area index.
RadUseEf | Crop | RUE | g/MJ | Radiation use efficiency of the day (simple crop).
dBiomass | Crop | Growth | g/m2/d | Biomass growth of the day (simple crop).
RootDep | Crop | Root depth | cm | Depth of the root front.
CWAD | Crop | Shoot mass | kg/ha | Above-ground dry matter.
GWAD | Crop | Grain mass | kg/ha | Grain (harvested product) dry matter.
RWAD | Crop | Root mass | kg/ha | Root dry matter.
LWAD | Crop | Leaf mass | kg/ha | Leaf dry matter, green and senesced (complex crop).
SWAD | Crop | Stem mass | kg/ha | Stem dry matter with reserves (complex crop).
StemResAD | Crop | Stem reserves | kg/ha | Stem reserves (complex crop).
LWAT | Crop | Tiller leaf mass | kg/ha | Leaf dry matter of the tillers (complex crop).
SWAT | Crop | Tiller stem mass | kg/ha | Stem dry matter of the tillers with reserves (complex crop).
StemResAT | Crop | Tiller stem reserves | kg/ha | Stem reserves of the tillers (complex crop).
GWAT | Crop | Tiller grain mass | kg/ha | Grain dry matter of the tillers (complex crop).
CWAT | Crop | Tiller shoot mass | kg/ha | Above-ground dry matter of the tillers (complex crop).
RWAT | Crop | Tiller root mass | kg/ha | Root dry matter of the tillers (complex crop).
ColdFac | Crop stress | Cold factor | - | Cold stress factor (1 no stress).
DrghtFac | Crop stress | Drought factor | - | Water stress factor (1 no stress).
HeatFac | Crop stress | Heat factor | - | Heat stress factor (1 no stress).
NitroFac | Crop stress | Nitrogen factor | - | Nitrogen stress factor (1 no stress).
PhosFac | Crop stress | Phosphorus factor | - | Phosphorus stress factor (1 no stress).
PhotoFac | Crop stress | Photoperiod factor | - | Photoperiod factor of development (1 no effect).
C_FertBl | Soil C | Fertilizer C, soil | kg C/ha | C of fertilizer not yet released, soil layers.
C_ActInoBl | Soil C | Active inorganic C, soil | kg C/ha | Active inorganic (carbonate) C, soil layers.
C_SloInoBl | Soil C | Slow inorganic C, soil | kg C/ha | Slow inorganic (carbonate) C, soil layers.
C_ActOrgBl | Soil C | Active organic C, soil | kg C/ha | Active soil organic C, all layers.
C_SloOrgBl | Soil C | Slow organic C, soil | kg C/ha | Slow soil organic C, all layers.
C_ResOrgBl | Soil C | Resistant organic C, soil | kg C/ha | Resistant soil organic C, all layers.
C_RapFOMBl | Soil C | Rapid FOM C, soil | kg C/ha | Rapidly decomposing fresh organic C, all layers.
C_IntFOMBl | Soil C | Intermediate FOM C, soil | kg C/ha | Intermediate fresh organic C, all layers.
C_SloFOMBl | Soil C | Slow FOM C, soil | kg C/ha | Slowly decomposing fresh organic C, all layers.
C_RapFOMAb | Soil C | Rapid FOM C, surface | kg C/ha | Rapidly decomposing fresh organic C on the surface.
C_IntFOMAb | Soil C | Intermediate FOM C, surface | kg C/ha | Intermediate fresh organic C on the surface.
C_SloFOMAb | Soil C | Slow FOM C, surface | kg C/ha | Slowly decomposing fresh organic C on the surface.
C_StDead | Soil C | Standing dead C | kg C/ha | C of the standing dead residue.
C_CO2 | Soil C | CO2-C, cumul. | kg C/ha | CO2-C released since the start of the run.
C_In | Soil C | C input, cumul. | kg C/ha | C brought into the soil since the start of the run.
C_Out | Soil C | C output, cumul. | kg C/ha | C that left the soil since the start of the run.
C_Net | Soil C | C net | kg C/ha | C input minus output.
N_FertBl | Soil N | Fertilizer N, soil | kg N/ha | N of fertilizer not yet released, all layers.
N_LabileBl | Soil N | Labile N, soil | kg N/ha | Labile (mineral) N, all layers.
N_Sol | Soil N | Solution N | kg N/ha | Labile N in solution, all layers.
NIAD | Soil N | Inorganic N | kg N/ha | Inorganic N of the profile.
NOAD | Soil N | Organic N | kg N/ha | Soil organic N (active, slow, resistant) of the profile.
N_ActOrgBl | Soil N | Active organic N, soil | kg N/ha | Active soil organic N, all layers.
N_SloOrgBl | Soil N | Slow organic N, soil | kg N/ha | Slow soil organic N, all layers.
N_ResOrgBl | Soil N | Resistant organic N, soil | kg N/ha | Resistant soil organic N, all layers.
N_RapFOMBl | Soil N | Rapid FOM N, soil | kg N/ha | N of the rapid fresh organic matter, all layers.
N_SloFOMBl | Soil N | Slow FOM N, soil | kg N/ha | N of the slow fresh organic matter, all layers.
N_RapFOMAb | Soil N | Rapid FOM N, surface | kg N/ha | N of the rapid fresh organic matter on the surface.
N_SloFOMAb | Soil N | Slow FOM N, surface | kg N/ha | N of the slow fresh organic matter on the surface.
N_StDead | Soil N | Standing dead N | kg N/ha | N of the standing dead residue.
N_Plants | Soil N | N uptake, cumul. | kg N/ha | N taken up by crops since the start of the run.
N_Fix | Soil N | N fixed, cumul. | kg N/ha | N fixed by crops since the start of the run.
NLCC | Soil N | N leached, cumul. | kg N/ha | N leached below the profile since the start of the run.
N_Vol | Soil N | N volatilized, cumul. | kg N/ha | Ammonia N lost from fertilizer and residue.
N_Harvst | Soil N | N harvested, cumul. | kg N/ha | N removed by harvest since the start of the run.
N_In | Soil N | N input, cumul. | kg N/ha | N brought into the soil since the start of the run.
N_Out | Soil N | N output, cumul. | kg N/ha | N that left the soil since the start of the run.
N_Net | Soil N | N net | kg N/ha | N input minus output.
P_FertBl | Soil P | Fertilizer P, soil | kg P/ha | P of fertilizer not yet released, all layers.
P_ActInoBl | Soil P | Active inorganic P, soil | kg P/ha | Active inorganic P, all layers.
P_SloInoBl | Soil P | Slow inorganic P, soil | kg P/ha | Slow inorganic P, all layers.
P_LabileBl | Soil P | Labile P, soil | kg P/ha | Labile P, all layers.
P_Sol | Soil P | Solution P | kg P/ha | Labile P in solution, all layers.
P_ActOrgBl | Soil P | Active organic P, soil | kg P/ha | Active soil organic P, all layers.
P_SloOrgBl | Soil P | Slow organic P, soil | kg P/ha | Slow soil organic P, all layers.
P_ResOrgBl | Soil P | Resistant organic P, soil | kg P/ha | Resistant soil organic P, all layers.
P_RapFOMBl | Soil P | Rapid FOM P, soil | kg P/ha | P of the rapid fresh organic matter, all layers.
P_RapFOMAb | Soil P | Rapid FOM P, surface | kg P/ha | P of the rapid fresh organic matter on the surface.
P_StDead | Soil P | Standing dead P | kg P/ha | P of the standing dead residue.
P_Plants | Soil P | P uptake, cumul. | kg P/ha | P taken up by crops since the start of the run.
P_Harvst | Soil P | P harvested, cumul. | kg P/ha | P removed by harvest since the start of the run.
P_In | Soil P | P input, cumul. | kg P/ha | P brought into the soil since the start of the run.
P_Out | Soil P | P output, cumul. | kg P/ha | P that left the soil since the start of the run.
P_Net | Soil P | P net | kg P/ha | P input minus output.
"""

RESULTS_LAYER = """
ExpID | | Experiment ID | | Experiment id.
RcID | | Component ID | | Rotation component growing that day.
Date | | Date | | Date of the output day.
Layer | Main | Layer | | Layer: -1 standing dead, 0 surface, 1 to 10 soil layers.
SW | Water | Soil water | cm3/cm3 | Volumetric soil water of the layer.
ST | Water | Soil temperature | deg C | Temperature of the layer.
BD | Water | Bulk density | g/cm3 | Current bulk density of the layer (tillage and settling).
SWCN | Water | Sat. conductivity | cm/h | Current saturated hydraulic conductivity of the layer.
RWADL | Crop | Root mass | g/m2 | Root dry matter in the layer.
NIADL | Soil N | Labile N | kg N/ha | Labile (inorganic) N of the layer.
C_Tot | Soil C | Total C | kg C/ha | All C pools of the layer.
C_CO2_lay | Soil C | CO2-C | kg C/ha/d | CO2-C released in the layer that day.
C_ActOrg | Soil C | Active organic C | kg C/ha | Active soil organic C of the layer.
C_SloOrg | Soil C | Slow organic C | kg C/ha | Slow soil organic C of the layer.
C_ResOrg | Soil C | Resistant organic C | kg C/ha | Resistant soil organic C of the layer.
C_RapFOM | Soil C | Rapid FOM C | kg C/ha | Rapidly decomposing fresh organic C of the layer.
C_IntFOM | Soil C | Intermediate FOM C | kg C/ha | Intermediate fresh organic C of the layer.
C_SloFOM | Soil C | Slow FOM C | kg C/ha | Slowly decomposing fresh organic C of the layer.
"""

# Seasonal rows: the planting and harvest dates, irrigation, the complex crop's
# summary at harvest and the soil fields of the day (same descriptions as in
# Results).
SEASONAL_HEAD = """
PlntYear | Main | Planting year | yr | Year of planting.
PlntDOY | Main | Planting day | d | Day of year of planting.
ExpID | | Experiment ID | | Experiment id.
RcID | | Component ID | | Rotation component of the season.
HrvYear | Main | Harvest year | yr | Year of harvest.
HrvDOY | Main | Harvest day | d | Day of year of harvest.
cDay | Main | Day of run | d | Day count of the run at harvest.
DAP | Main | Days after planting | d | Days from planting to harvest.
IRRC | Water | Irrigation | mm | Irrigation of the season.
"""
SEASONAL_CROP = ["leafEq", "PhaseDes", "LAI", "LWAD", "SWAD", "StemResAD", "GWAD", "CWAD", "RWAD",
                 "LWAT", "SWAT", "StemResAT", "GWAT", "CWAT", "RWAT"]
SEASONAL_HIAM = "HIAM | Crop | Harvest index | - | Grain share of the above-ground mass at harvest."
SEASONAL_STRESS = ["ColdFac", "DrghtFac", "HeatFac", "NitroFac", "PhosFac", "PhotoFac"]
SOIL_FIELDS = ["C_FertBl", "C_ActInoBl", "C_SloInoBl", "C_ActOrgBl", "C_SloOrgBl", "C_ResOrgBl",
               "C_RapFOMBl", "C_IntFOMBl", "C_SloFOMBl", "N_FertBl", "N_LabileBl", "N_Sol",
               "N_ActOrgBl", "N_SloOrgBl", "N_ResOrgBl", "N_RapFOMBl", "N_SloFOMBl", "N_Plants",
               "NIAD", "NOAD", "P_FertBl", "P_ActInoBl", "P_SloInoBl", "P_LabileBl", "P_Sol",
               "P_ActOrgBl", "P_SloOrgBl", "P_ResOrgBl", "P_RapFOMBl", "P_Plants", "NLCC", "N_Vol",
               "N_Harvst", "P_Harvst", "C_RapFOMAb", "C_IntFOMAb", "C_SloFOMAb", "N_RapFOMAb",
               "N_SloFOMAb", "P_RapFOMAb", "C_StDead", "N_StDead", "P_StDead", "C_CO2", "N_Fix",
               "C_In", "C_Out", "C_Net", "N_In", "N_Out", "N_Net", "P_In", "P_Out", "P_Net"]

# Valid values of coded fields: Field -> [(ValueStr, Desc)]. A list applies to
# the field of that name in every table.
YES_NO = [("N", "No"), ("Y", "Yes")]
CHOICES = {
    "ISwWat": [("N", "No water balance: soil water stays as initialised"), ("Y", "Simulate the soil water balance")],
    "ISwNit": [("N", "No soil C and N processes"), ("Y", "Simulate soil C and N (needs the water balance)")],
    "ISwPho": [("N", "No soil P processes"), ("Y", "Simulate soil P (needs nitrogen and water)")],
    "ISwPot": YES_NO,
    "ISwDis": [("N", "No pests and diseases"), ("Y", "Pests and diseases simulated")],
    "MeWth": [("G", "Generated weather (WGEN)"), ("M", "Measured weather"), ("S", "Simulated weather (SIMMETEO)"),
              ("W", "Simulated weather (WGEN)")],
    "MeSIC": [("M", "As reported"), ("S", "From a previous run")],
    "MeEvp": [("F", "FAO-56 Penman-Monteith"), ("R", "Priestley-Taylor (Ritchie)")],
    "MeInf": [("N", "No mulch effects"), ("R", "Ritchie method"), ("S", "SCS curve number")],
    "MePho": [("C", "Canopy curve"), ("L", "Leaf photosynthesis"), ("R", "Radiation use efficiency")],
    "IPltI": [("A", "Automatic, within the window of the automatic planting row"), ("N", "No planting"),
              ("R", "On the date of the planting row"), ("Y", "On the date of the planting row")],
    "IIrrI": [("A", "Automatic: refill the management depth to the drained upper limit"),
              ("D", "Days after planting of the irrigation rows"),
              ("F", "Automatic with the fixed amount of the automatic irrigation row"), ("N", "No irrigation"),
              ("R", "On the dates of the irrigation rows"), ("Y", "On the dates of the irrigation rows")],
    "IFerI": [("A", "Automatic (no event is scheduled)"), ("D", "Days after planting of the fertilizer rows"),
              ("F", "Fixed automatic (no event is scheduled)"), ("N", "No fertilizer"),
              ("R", "On the dates of the fertilizer rows"), ("Y", "On the dates of the fertilizer rows")],
    "IResI": [("A", "Automatic (no event is scheduled)"), ("D", "Days after planting of the residue rows"),
              ("F", "Fixed automatic (no event is scheduled)"), ("N", "No residue applications"),
              ("R", "On the dates of the residue rows"), ("Y", "On the dates of the residue rows")],
    "ITilI": [("A", "Automatic (no event is scheduled)"), ("D", "Days after planting of the tillage rows"),
              ("N", "No tillage"), ("R", "On the dates of the tillage rows"), ("Y", "On the dates of the tillage rows")],
    "IHarI": [("A", "Automatic after maturity (automatic harvest row)"), ("D", "Days after planting of the harvest rows"),
              ("G", "At maturity, no harvest row"), ("M", "At maturity, no harvest row"),
              ("R", "On the dates of the harvest rows"), ("Y", "On the dates of the harvest rows")],
    "CropMod": [("C", "Complex crop model"), ("S", "Simple crop model")],
    # One list serves the experiment's DSSAT symbiosis option (ISwSym) and the
    # species switch (ISWSYM): field names compare without regard to case.
    "ISWSYM": [("N", "No symbiotic N fixation"), ("U", "Unlimited N from symbiosis (DSSAT option; not used)"),
               ("Y", "Symbiotic N fixation (a species' N_Fix row is read)")],
    "Tswch": [("A", "Development from maximum and minimum air temperature"),
              ("C", "Development from day-time and night-time mean temperature")],
    "TRF": [("Grain Growth", "Temperature factor of grain growth")],
    "Element": [("C", "Carbon"), ("N", "Nitrogen"), ("P", "Phosphorus")],
    # DSSAT fertilizer application methods (FACD), kept for reference; the run
    # does not use the method.
    "FerCode": [("AP001", "Broadcast, not incorporated"), ("AP002", "Broadcast, incorporated"),
                ("AP003", "Banded on surface"), ("AP004", "Banded beneath surface"),
                ("AP005", "Applied in irrigation water"), ("AP006", "Foliar spray"),
                ("AP007", "Bottom of hole"), ("AP008", "On the seed"), ("AP009", "Injected")],
    "Prolf": [("0", "One ear on the main shoot"), ("1", "Prolific: up to three ears on the main shoot")],
    "Type": [("0", "Bar chart"), ("1", "Line chart"), ("2", "XY chart")],
    "3D": [("0", "Flat chart"), ("1", "3D chart (not offered)")],
    "SlTx": [("C", "Clay"), ("CL", "Clay loam"), ("L", "Loam"), ("LS", "Loamy sand"), ("S", "Sand"),
             ("SC", "Sandy clay"), ("SCL", "Sandy clay loam"), ("SI", "Silt"), ("SIC", "Silty clay"),
             ("SICL", "Silty clay loam"), ("SIL", "Silt loam"), ("SL", "Sandy loam")],
}
for _p, _s, _u in _ENV:
    CHOICES[_p + "Fac"] = [("A", "Add the value"), ("M", "Multiply by the value"), ("R", "Replace by the value"),
                           ("S", "Subtract the value")]
