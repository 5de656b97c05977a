-- System database Kelvo.Gdb: the parameter tables of the management events
-- and the soil biochemistry (keyed by Code or Element), the soil builder's
-- scratch tables, and the standard chart definitions (Charts.sql).
-- Shares and contents are percentages unless said otherwise.

-- Composition of a crop's roots and above-ground parts when they become residue.
CREATE TABLE [Crop_Par] (
  [dbnum]    INTEGER PRIMARY KEY AUTOINCREMENT,
  [Code]     VARCHAR(10) COLLATE NOCASE,       -- species code (SpeciesID of a planting, PrCrop)
  [Name]     VARCHAR(100) COLLATE NOCASE,      -- name of the crop
  [RootC]    REAL,                             -- C content of the roots, %
  [RootN]    REAL,                             -- N content of the roots, %
  [RootP]    REAL,                             -- P content of the roots, %
  [RootSloC] REAL,                             -- share of the root C in the slow pool, %
  [RootIntC] REAL,                             -- share of the root C in the intermediate pool, %
  [RootSloN] REAL,                             -- share of the root N in the slow pool, %
  [VegC]     REAL,                             -- C content of the above-ground parts, %
  [VegN]     REAL,                             -- N content of the above-ground parts, %
  [VegP]     REAL,                             -- P content of the above-ground parts, %
  [VegSloC]  REAL,                             -- share of the above-ground C in the slow pool, %
  [VegIntC]  REAL,                             -- share of the above-ground C in the intermediate pool, %
  [VegSloN]  REAL                              -- share of the above-ground N in the slow pool, %
);
CREATE UNIQUE INDEX [Crop_Par_Key] ON [Crop_Par] ([Code]);

-- Fertilizer types (IFType of a fertilizer application).
CREATE TABLE [Fert_Par] (
  [dbnum]    INTEGER PRIMARY KEY AUTOINCREMENT,
  [Code]     VARCHAR(10) COLLATE NOCASE,       -- fertilizer type code, e.g. "FE001"
  [Name]     VARCHAR(100) COLLATE NOCASE,      -- name of the fertilizer
  [NO3Frac]  REAL,                             -- share of the N as nitrate, %
  [NH4Frac]  REAL,                             -- share of the N as ammonium, %
  [UreaFrac] REAL,                             -- share of the N as urea, %
  [FerDecRt] REAL,                             -- release rate of the fertilizer, fraction/day
  [VolN]     REAL,                             -- share of the N that can volatilize, %
  [VolNRate] REAL                              -- volatilization rate, fraction/day
);
CREATE UNIQUE INDEX [Fert_Par_Key] ON [Fert_Par] ([Code]);

-- Irrigation codes and methods (IrrCod, IAMe).
CREATE TABLE [Irr_Par] (
  [dbnum] INTEGER PRIMARY KEY AUTOINCREMENT,
  [Code]  VARCHAR(10) COLLATE NOCASE,          -- irrigation code, e.g. "IR001"
  [Name]  VARCHAR(100) COLLATE NOCASE          -- name of the irrigation operation
);
CREATE UNIQUE INDEX [Irr_Par_Key] ON [Irr_Par] ([Code]);

-- Residue types (ResCode of a residue application).
CREATE TABLE [Residue_Par] (
  [dbnum]    INTEGER PRIMARY KEY AUTOINCREMENT,
  [Code]     VARCHAR(10) COLLATE NOCASE,       -- residue code, e.g. "RE001"
  [Name]     VARCHAR(100) COLLATE NOCASE,      -- name of the residue
  [VolNRate] REAL,                             -- volatilization rate of the residue N, fraction/day
  [ResC]     REAL,                             -- C content, %
  [ResN]     REAL,                             -- N content, %
  [ResP]     REAL,                             -- P content, %
  [SlowC]    REAL,                             -- share of the C in the slow pool, %
  [IntermdC] REAL,                             -- share of the C in the intermediate pool, %
  [SlowN]    REAL,                             -- share of the N in the slow pool, %
  [VolN]     REAL                              -- share of the N that can volatilize, %
);
CREATE UNIQUE INDEX [Residue_Par_Key] ON [Residue_Par] ([Code]);

-- Tillage implements (TImpl of a tillage and of the initial conditions).
CREATE TABLE [Till_Par] (
  [dbnum]    INTEGER PRIMARY KEY AUTOINCREMENT,
  [Code]     VARCHAR(10) COLLATE NOCASE,       -- implement code, e.g. "TI001"
  [Name]     VARCHAR(100) COLLATE NOCASE,      -- name of the implement
  [BDFac]    REAL,                             -- relative loosening of the bulk density at the surface, fraction
  [KsMcFac]  REAL,                             -- relative rise of the saturated conductivity, fraction
  [PondFac]  REAL,                             -- relative rise of the maximum ponding depth, fraction
  [MixFrac]  REAL,                             -- mixing efficiency, 0..1
  [KnDnFrac] REAL,                             -- share of the standing residue knocked down, 0..1
  [DecomFac] REAL                              -- rise of the decomposition rate after tillage, fraction
);
CREATE UNIQUE INDEX [Till_Par_Key] ON [Till_Par] ([Code]);

-- Kinetic parameters of the soil biochemistry, one row per element.
CREATE TABLE [Soil_Bio_Kinetic_Par] (
  [dbnum]    INTEGER PRIMARY KEY AUTOINCREMENT,
  [Element]  CHAR(1) COLLATE NOCASE,           -- element: "C", "N" or "P"
  [ActInorg] DOUBLE,                           -- decay rate of the active inorganic pool, fraction/day
  [ActOrg]   DOUBLE,                           -- decay rate of the active organic pool, fraction/day
  [SloInorg] DOUBLE,                           -- decay rate of the slow inorganic pool, fraction/day
  [SloFOMAb] DOUBLE,                           -- decay rate of the slow fresh organic matter on the surface, fraction/day
  [SloFOMBl] DOUBLE,                           -- decay rate of the slow fresh organic matter in the soil, fraction/day
  [ActI2CO2] DOUBLE,                           -- share of active inorganic decay given off as CO2, fraction
  [ActO2CO2] DOUBLE,                           -- share of active organic decay given off as CO2, fraction
  [SloO2CO2] DOUBLE,                           -- share of slow organic decay given off as CO2, fraction
  [Rapd2CO2] DOUBLE,                           -- share of rapid fresh organic matter decay given off as CO2, fraction
  [Intr2CO2] DOUBLE,                           -- share of intermediate fresh organic matter decay given off as CO2, fraction
  [Slow2CO2] DOUBLE,                           -- share of slow fresh organic matter decay given off as CO2, fraction
  [Mlch2Sl]  DOUBLE,                           -- transfer rate of surface mulch into the soil, fraction/day
  [Labile]   DOUBLE,                           -- decay rate of the labile pool, fraction/day
  [LabInSol] DOUBLE,                           -- share of the labile pool in solution, fraction
  [ActIn2Lb] DOUBLE                            -- transfer rate of active inorganic into labile, fraction/day
);
CREATE UNIQUE INDEX [Soil_Bio_Kinetic_Par_Key] ON [Soil_Bio_Kinetic_Par] ([Element]);

-- Soil builder scratch tables, emptied each time the builder opens. The id and
-- title are wider than in Soil_Base so that the builder's own checks ("at most
-- 10 characters", description cut to 50) can see what was typed; the id has
-- no size at all, so an id of any length stays in its cell to be shortened.
CREATE TABLE [BuildSoilBase] (
  [dbnum]   INTEGER PRIMARY KEY AUTOINCREMENT,
  [SoilID]  LONGTEXT COLLATE NOCASE,           -- id of the soil being built ("New soil" on a new row)
  [SlTx]    CHAR(10) COLLATE NOCASE,           -- soil texture code
  [SlDp]    SMALLINT,                          -- profile depth, cm
  [SlDesc]  VARCHAR(255) COLLATE NOCASE,       -- soil title (description)
  [SSite]   VARCHAR(50) COLLATE NOCASE,        -- site name
  [SCount]  VARCHAR(50) COLLATE NOCASE,        -- country
  [SLat]    REAL,                              -- latitude, decimal degrees
  [SLong]   REAL,                              -- longitude, decimal degrees
  [Tacon]   VARCHAR(255) COLLATE NOCASE,       -- taxonomy (family) of the soil
  [SCom]    CHAR(5) COLLATE NOCASE,            -- colour of the moist soil surface (code)
  [SAlb]    REAL,                              -- albedo of the bare soil, fraction
  [U]       SMALLINT,                          -- upper limit of stage-1 soil evaporation, mm
  [SWCON]   REAL,                              -- drainage rate, fraction/day
  [CN2]     SMALLINT,                          -- runoff curve number
  [Slnf]    REAL,                              -- mineralization factor, 0..1
  [Slpf]    REAL,                              -- photosynthesis factor, 0..1
  [Smhb]    CHAR(5) COLLATE NOCASE,            -- pH in buffer determination method code
  [Smpx]    CHAR(5) COLLATE NOCASE,            -- phosphorus determination method code
  [Smke]    CHAR(5) COLLATE NOCASE,            -- potassium determination method code
  [PondMax] REAL                               -- maximum ponding depth, mm
);

CREATE TABLE [BuildSoilLayers] (
  [dbnum]    INTEGER PRIMARY KEY AUTOINCREMENT,
  [LayerNum] SMALLINT,                         -- layer number as the grid shows it, 1..20
  [Zlyr]     REAL,                             -- layer bottom depth, cm
  [SHF]      REAL,                             -- root growth factor, 0..1
  [BD]       REAL,                             -- bulk density, g/cm3
  [OC]       REAL,                             -- organic carbon, %
  [Clay]     REAL,                             -- clay, %
  [Silt]     REAL,                             -- silt, %
  [Stones]   REAL,                             -- coarse fraction, %
  [pH]       REAL,                             -- pH in water
  [SBioDepF] REAL                              -- depth factor of the soil biology, 0..1
);
