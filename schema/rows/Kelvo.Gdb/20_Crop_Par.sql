-- Composition of crop residues: the roots (Root...) and the above-ground parts
-- (Veg...) that return to the soil at harvest, from the previous crop of the
-- initial conditions and, for roots, day by day. Code is the two-letter DSSAT
-- crop code, as the experiment import stores it in SpeciesID and PrCrop.
--
-- Units, all percent:
--   RootC, VegC         carbon, % of dry matter
--   RootN, VegN         nitrogen, % of dry matter
--   RootP, VegP         phosphorus, % of dry matter
--   RootSloC, VegSloC   slowly decomposing (lignin-bound) share of the C, %
--   RootIntC, VegIntC   intermediate (cellulose, hemicellulose) share of the C, %;
--                       the rest, 100 - Slo - Int, is the rapid (soluble) share
--   RootSloN, VegSloN   share of the N that goes with the slow fraction, %
--
-- Sources: C, N and lignin of maize, soybean, wheat and other crop stover and
-- roots from Johnson, Barbour & Weyers (2007, Soil Sci. Soc. Am. J.
-- 71:155-162) and Abiven et al. (2005, Biol. Fertil. Soils 42:119-128: roots
-- richer in lignin than stems and leaves); rice straw after Dobermann &
-- Fairhurst (2002, Better Crops International 16:7-11); P contents of residues
-- from crop nutrient-removal tables (IPNI 2014, "Estimates of nutrient uptake
-- and removal"). The slow share of C is the lignin share of the dry matter
-- turned into a share of C (lignin holds about 60 % C, residue about 43 %, so
-- x 1.4); the rapid share follows the soluble (neutral-detergent-soluble)
-- fraction, 20 to 40 %. Without better data, the split of a generic residue is
-- that of CERES-N (20 % carbohydrate, 70 % cellulose, 10 % lignin; Godwin &
-- Jones 1991). FA (fallow) stands for the weeds and volunteer plants of a
-- fallow period. Values are typical, not site data: change them for a site.

INSERT INTO [Crop_Par]
  ([Code], [Name],
   [RootC], [RootN], [RootP], [RootSloC], [RootIntC], [RootSloN],
   [VegC], [VegN], [VegP], [VegSloC], [VegIntC], [VegSloN])
VALUES
  -- code  name            root: C     N     P     SloC IntC SloN   veg: C     N     P     SloC IntC SloN
  ('MZ', 'Maize',                 40.0, 0.90, 0.10, 18,  62,  20,        43.0, 0.75, 0.08, 11,  64,  15),
  ('WH', 'Wheat',                 38.0, 0.90, 0.10, 20,  60,  20,        44.0, 0.50, 0.06, 13,  67,  15),
  ('BA', 'Barley',                38.0, 0.90, 0.10, 20,  60,  20,        44.0, 0.60, 0.07, 12,  66,  15),
  ('SB', 'Soybean',               42.0, 1.50, 0.15, 20,  58,  20,        44.0, 1.10, 0.12, 14,  61,  15),
  ('PN', 'Peanut',                40.0, 1.30, 0.12, 18,  60,  20,        42.0, 1.80, 0.15, 12,  53,  12),
  ('RI', 'Rice',                  35.0, 0.80, 0.08, 15,  62,  20,        38.0, 0.65, 0.08,  9,  66,  15),
  ('SG', 'Sorghum',               40.0, 0.80, 0.09, 18,  62,  20,        42.0, 0.80, 0.10, 10,  65,  15),
  ('PT', 'Potato',                38.0, 1.50, 0.15, 12,  60,  15,        40.0, 2.00, 0.20,  8,  52,  10),
  ('CO', 'Cotton',                43.0, 0.80, 0.08, 22,  60,  20,        44.0, 0.90, 0.10, 18,  62,  20),
  ('BN', 'Dry bean',              40.0, 1.50, 0.15, 18,  60,  20,        42.0, 1.20, 0.15, 12,  58,  12),
  ('FA', 'Fallow (weeds)',        38.0, 1.20, 0.12, 15,  60,  20,        40.0, 1.50, 0.20, 10,  55,  15);
