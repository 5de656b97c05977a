-- Crop database (.Cdb): parameters of the simple crop model (Simple_Crop, one
-- row per species), symbiotic nitrogen fixation (N_Fix) and the species, phase,
-- temperature-factor and cultivar tables of the complex crop model.
-- SpeciesID equals the Code of the species in Crop_Par of the system database.
-- LE: leaf equivalents (the complex crop's development unit).

CREATE TABLE [Simple_Crop] (
  [dbnum]     INTEGER PRIMARY KEY AUTOINCREMENT,
  [SpeciesID] VARCHAR(10) COLLATE NOCASE,      -- species code ("??" on a new row)
  [relTT@P1]  REAL,                            -- relative thermal time of the first LAI curve point, 0..1
  [relLAI@P1] REAL,                            -- relative LAI of the first curve point, 0..1
  [relTT@P2]  REAL,                            -- relative thermal time of the second LAI curve point, 0..1
  [relLAI@P2] REAL,                            -- relative LAI of the second curve point, 0..1
  [LAImax]    REAL,                            -- largest leaf area index, m2/m2
  [RUEmax]    REAL,                            -- largest radiation use efficiency, g/MJ
  [relTT@Sn]  REAL,                            -- relative thermal time at which senescence starts, below 1
  [SnParLAI]  REAL,                            -- exponent of the LAI decline in senescence
  [SnParRUE]  REAL,                            -- exponent of the RUE decline in senescence
  [TbaseDev]  REAL,                            -- base temperature of development, C
  [ToptDev]   REAL,                            -- optimum temperature of development, C
  [TTtoGerm]  REAL,                            -- thermal time from sowing to germination, degree days
  [TTtoMatr]  REAL,                            -- thermal time from sowing to maturity, degree days
  [EmgInter]  REAL,                            -- thermal time from germination to emergence at 0 cm sowing depth, degree days
  [EmgSlope]  REAL,                            -- thermal time from germination to emergence per cm sowing depth, degree days/cm
  [HrvIndex]  REAL,                            -- harvest index: share of the above-ground mass that is grain
  [PlntN@Em]  REAL,                            -- plant N concentration at emergence, %
  [PlntN@Hf]  REAL,                            -- plant N concentration at half of the season, %
  [PlntN@Mt]  REAL,                            -- plant N concentration at maturity, %
  [GrnN@Mt]   REAL,                            -- grain N concentration at maturity, %
  [PlntP@Em]  REAL,                            -- plant P concentration at emergence, %
  [PlntP@Hf]  REAL,                            -- plant P concentration at half of the season, %
  [PlntP@Mt]  REAL,                            -- plant P concentration at maturity, %
  [GrnP@Mt]   REAL,                            -- grain P concentration at maturity, %
  [ISWSYM]    CHAR(1) COLLATE NOCASE           -- "Y" when the species fixes nitrogen (N_Fix is read), "N" when not
);
CREATE UNIQUE INDEX [Simple_Crop_Key] ON [Simple_Crop] ([SpeciesID]);

CREATE TABLE [N_Fix] (
  [dbnum]     INTEGER PRIMARY KEY AUTOINCREMENT,
  [SpeciesID] VARCHAR(10) COLLATE NOCASE,      -- species code
  [TTFIX]     DOUBLE,                          -- thermal time from emergence to the start of fixation, degree days
  [RFIXN]     DOUBLE,                          -- rate of fixation per unit of nodule mass
  [CtoNod]    DOUBLE                           -- share of the assimilate that goes to the nodules, fraction
);
CREATE UNIQUE INDEX [N_Fix_Key] ON [N_Fix] ([SpeciesID]);

CREATE TABLE [Complex_Species_Base] (
  [dbnum]     INTEGER PRIMARY KEY AUTOINCREMENT,
  [SpeciesID] VARCHAR(10) COLLATE NOCASE,      -- species code ("??" on a new row)
  [LEtg]      REAL,                            -- LE from sowing to germination
  [TbaseD]    REAL,                            -- base temperature of development, C
  [ToptD]     REAL,                            -- optimum temperature of development, C
  [ToptP]     REAL,                            -- optimum temperature of photosynthesis, C
  [RUE]       REAL,                            -- radiation use efficiency, g assimilate/MJ intercepted PAR
  [LEsec]     REAL,                            -- LE after which leaf senescence runs
  [lncsf]     REAL,                            -- senescence rate factor of phases 1 and 2
  [SLWmax]    REAL,                            -- largest specific leaf weight, g/cm2
  [Phase3]    REAL,                            -- LE length of phase 3 (ear growth)
  [LEear]     REAL,                            -- LE before the end of phase 3 at which kernel setting starts
  [Kf]        REAL,                            -- base light extinction coefficient
  [glfmat]    REAL,                            -- share of the final leaf number still green at maturity
  [EmgInt]    REAL,                            -- LE from germination to emergence at 0 cm sowing depth
  [EmgSlp]    REAL,                            -- LE from germination to emergence per cm sowing depth
  [PhotoC]    REAL,                            -- photoperiod coefficient of the phyllochron (wheat, barley)
  [ISWSYM]    CHAR(1) COLLATE NOCASE,          -- "Y" when the species fixes nitrogen, "N" when not
  [PARtK]     REAL,                            -- intercepted PAR threshold of kernel set on the first ear, MJ/m2
  [PARtE]     REAL                             -- intercepted PAR above which tiller ears form, MJ/m2
);
CREATE UNIQUE INDEX [Complex_Species_Base_Key] ON [Complex_Species_Base] ([SpeciesID]);

-- The phases of a species in their stored order (rows are read as they come).
CREATE TABLE [Complex_Species_Phases] (
  [dbnum]     INTEGER PRIMARY KEY AUTOINCREMENT,
  [SpeciesID] VARCHAR(10) COLLATE NOCASE,      -- species code
  [Label]     VARCHAR(20) COLLATE NOCASE,      -- phase label (the run keeps 6 characters): L01.., FL-05..FL-00, or a phase code such as EG
  [PhylF]     REAL,                            -- phyllochron factor
  [Tswch]     CHAR(1) COLLATE NOCASE,          -- temperature switch: "A" air max/min, else day/night means
  [TopSk]     REAL,                            -- shoot sink, g assimilate/plant/LE
  [Slwf]      REAL,                            -- specific leaf weight as a share of SLWmax
  [LeafF]     REAL,                            -- share of shoot growth to leaves
  [StemF]     REAL,                            -- share of shoot growth to structural stem
  [GRF]       REAL,                            -- share of shoot growth to grain (ears)
  [RTF]       REAL,                            -- root growth relative to shoot growth
  [ResF]      REAL,                            -- reserve capacity as a share of structural stem mass
  [MxTiS]     REAL,                            -- tiller sink relative to the main shoot (0: no tillers)
  [RlNVg]     REAL,                            -- relative N concentration of vegetative parts
  [RlNKr]     REAL,                            -- relative N concentration of kernels
  [RlPVg]     REAL,                            -- relative P concentration of vegetative parts
  [RlPKr]     REAL                             -- relative P concentration of kernels
);
CREATE INDEX [Complex_Species_Phases_Species] ON [Complex_Species_Phases] ([SpeciesID]);

-- Temperature response points of a species, grouped by the response name TRF.
CREATE TABLE [Complex_Species_TempFactors] (
  [dbnum]     INTEGER PRIMARY KEY AUTOINCREMENT,
  [SpeciesID] VARCHAR(10) COLLATE NOCASE,      -- species code
  [TRF]       VARCHAR(50) COLLATE NOCASE,      -- name of the response, e.g. "Grain Growth"
  [X]         REAL,                            -- temperature, C
  [Y]         REAL                             -- factor, 0..1
);
CREATE INDEX [Complex_Species_TempFactors_Species] ON [Complex_Species_TempFactors] ([SpeciesID], [TRF]);

CREATE TABLE [Complex_Cultivar] (
  [dbnum]      INTEGER PRIMARY KEY AUTOINCREMENT,
  [SpeciesID]  VARCHAR(10) COLLATE NOCASE,     -- species code
  [CultivarID] VARCHAR(10) COLLATE NOCASE,     -- cultivar id
  [Vcoef]      REAL,                           -- vernalization requirement, days
  [LT50c]      REAL,                           -- cold hardiness: temperature of 50 % kill at planting, C
  [PhLow]      REAL,                           -- lower photoperiod threshold of induction, h
  [PhHig]      REAL,                           -- upper photoperiod threshold of induction, h
  [DelpH]      REAL,                           -- photoperiod sensitivity of induction, LE/h
  [LEJuv]      REAL,                           -- LE of the juvenile phase (maize)
  [KrNPt]      REAL,                           -- potential kernel number
  [KrSEf]      REAL,                           -- kernel setting efficiency
  [BrnCo]      REAL,                           -- tillering (branching) coefficient
  [Prolf]      SMALLINT,                       -- prolific: not 0 means up to three ears on the main shoot
  [EaNPt]      REAL,                           -- potential ear number
  [EaSEf]      REAL,                           -- ear setting efficiency
  [LEgg]       REAL,                           -- LE length of grain fill (phase 4)
  [krPGR]      REAL,                           -- potential kernel growth rate, mg/kernel/LE
  [phyll]      REAL,                           -- phyllochron, degree days
  [Phy14]      REAL,                           -- phyllochron at a 14-hour day (wheat, barley), degree days
  [MnNMlt]     REAL,                           -- minimum N multiplier
  [MxNVg]      REAL,                           -- largest N concentration of vegetative parts, %
  [MxNKr]      REAL,                           -- largest N concentration of kernels, %
  [MnPMlt]     REAL,                           -- minimum P multiplier
  [MxPVg]      REAL,                           -- largest P concentration of vegetative parts, %
  [MxPKr]      REAL                            -- largest P concentration of kernels, %
);
CREATE UNIQUE INDEX [Complex_Cultivar_Key] ON [Complex_Cultivar] ([SpeciesID], [CultivarID]);
