-- Soil database (.Sdb): soil profiles, one Soil_Base row per soil and its
-- layers in Soil_Layers. The header fields SlSour .. Smke are those of a DSSAT
-- soil profile. Numbers are read by the run as 32-bit reals (REAL) but for the
-- initial phosphorus pools (DOUBLE).

CREATE TABLE [Soil_Base] (
  [dbnum]   INTEGER PRIMARY KEY AUTOINCREMENT,
  [SoilID]  VARCHAR(10) COLLATE NOCASE,        -- soil id, 1 to 10 characters, unique in the file
  [SlSour]  VARCHAR(50) COLLATE NOCASE,        -- source of the soil data
  [SlTx]    CHAR(10) COLLATE NOCASE,           -- soil texture code
  [SlDp]    SMALLINT,                          -- profile depth, cm
  [SlDesc]  VARCHAR(255) COLLATE NOCASE,       -- soil title (description)
  [SSite]   VARCHAR(50) COLLATE NOCASE,        -- site name
  [SCount]  VARCHAR(50) COLLATE NOCASE,        -- country
  [SLat]    REAL,                              -- latitude, decimal degrees (north positive)
  [SLong]   REAL,                              -- longitude, decimal degrees (east positive)
  [Tacon]   VARCHAR(255) COLLATE NOCASE,       -- taxonomy (family) of the soil
  [SCom]    CHAR(5) COLLATE NOCASE,            -- colour of the moist soil surface (code)
  [SAlb]    REAL,                              -- albedo of the bare soil, fraction
  [U]       REAL,                              -- upper limit of stage-1 soil evaporation, mm
  [SWCON]   REAL,                              -- drainage rate, fraction/day
  [CN2]     REAL,                              -- runoff curve number
  [Slnf]    REAL,                              -- mineralization factor, 0..1
  [Slpf]    REAL,                              -- photosynthesis factor, 0..1
  [Smhb]    CHAR(5) COLLATE NOCASE,            -- pH in buffer determination method code
  [Smpx]    CHAR(5) COLLATE NOCASE,            -- phosphorus determination method code
  [Smke]    CHAR(5) COLLATE NOCASE,            -- potassium determination method code
  [PondMax] REAL                               -- maximum ponding depth, mm
);
CREATE UNIQUE INDEX [Soil_Base_Key] ON [Soil_Base] ([SoilID]);

CREATE TABLE [Soil_Layers] (
  [dbnum]    INTEGER PRIMARY KEY AUTOINCREMENT,
  [SoilID]   VARCHAR(10) COLLATE NOCASE,       -- soil id (Soil_Base)
  [Zlyr]     REAL,                             -- layer bottom depth, cm
  [MH]       CHAR(5) COLLATE NOCASE,           -- master horizon
  [LL]       REAL,                             -- lower limit of plant-available water, cm3/cm3
  [DUL]      REAL,                             -- drained upper limit, cm3/cm3
  [SAT]      REAL,                             -- saturated water content, cm3/cm3
  [SHF]      REAL,                             -- root growth factor, 0..1
  [SWCN]     REAL,                             -- saturated hydraulic conductivity, cm/h
  [BD]       REAL,                             -- bulk density, g/cm3
  [OC]       REAL,                             -- organic carbon, %
  [Clay]     REAL,                             -- clay (< 0.002 mm), %
  [Silt]     REAL,                             -- silt (0.05 to 0.002 mm), %
  [Stones]   REAL,                             -- coarse fraction (> 2 mm), %
  [TotN]     REAL,                             -- total nitrogen, %
  [pH]       REAL,                             -- pH in water
  [pHKcl]    REAL,                             -- pH in buffer (KCl)
  [CEC]      REAL,                             -- cation exchange capacity, cmol/kg
  [SBioDepF] REAL,                             -- depth factor of the soil biology, 0..1
  [KsMtrx]   REAL,                             -- saturated conductivity of the soil matrix, cm/h
  [P_ActIno] DOUBLE,                           -- initial active inorganic phosphorus, ppm
  [P_SloIno] DOUBLE,                           -- initial slow inorganic phosphorus, ppm
  [P_Labile] DOUBLE,                           -- initial labile phosphorus, ppm
  [TotP]     REAL,                             -- total phosphorus, ppm
  [CaCO]     REAL,                             -- calcium carbonate, %
  [ExtAl]    REAL,                             -- extractable aluminium, cmol/kg
  [ExtFe]    REAL,                             -- extractable iron, ppm
  [ExtMn]    REAL,                             -- extractable manganese, ppm
  [TotBas]   REAL,                             -- total bases, cmol/kg
  [ExK]      REAL,                             -- exchangeable potassium, cmol/kg
  [ExMg]     REAL,                             -- exchangeable magnesium, cmol/kg
  [ExNa]     REAL,                             -- exchangeable sodium, cmol/kg
  [ExTs]     REAL,                             -- extractable sulphur, ppm
  [Slec]     REAL                              -- electric conductivity, seimen
);
CREATE UNIQUE INDEX [Soil_Layers_Key] ON [Soil_Layers] ([SoilID], [Zlyr]);
