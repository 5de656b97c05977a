-- Nitrogen fixation of the further legumes of 11_Simple_Crop_more.sql, in the
-- units of 20_N_Fix.sql. Written by schema/rows/tools/gen_simple_crops.py.
-- TTFIX: nodules fix from two to three weeks after emergence, 250 C d above
-- the base temperature of a warm-season legume (as soybean, 20_N_Fix.sql)
-- and 300 C d above the 0-2 C base of the cool-season ones, whose days add
-- more degree-days; RFIXN 0 and CtoNod 0.05 as the legumes there.

INSERT INTO [N_Fix] ([SpeciesID], [TTFIX], [RFIXN], [CtoNod])
VALUES
  ('AL', 300, 0, 0.05),
  ('BG', 250, 0, 0.05),
  ('CH', 300, 0, 0.05),
  ('CP', 250, 0, 0.05),
  ('FB', 300, 0, 0.05),
  ('GB', 250, 0, 0.05),
  ('GY', 250, 0, 0.05),
  ('LT', 300, 0, 0.05),
  ('PP', 250, 0, 0.05),
  ('VB', 250, 0, 0.05);
