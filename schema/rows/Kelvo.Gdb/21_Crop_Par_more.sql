-- Residue composition of the further crop codes of the crop library, taken
-- from the crop of 20_Crop_Par.sql that the crop grows like (grain legumes as
-- soybean, other broadleaf crops as dry bean, C4 grains and grasses as sorghum,
-- sweet corn as maize, root and tuber crops as potato). Written by
-- schema/rows/tools/gen_simple_crops.py.

INSERT INTO [Crop_Par]
  ([Code], [Name],
   [RootC], [RootN], [RootP], [RootSloC], [RootIntC], [RootSloN],
   [VegC], [VegN], [VegP], [VegSloC], [VegIntC], [VegSloN])
SELECT [Code], [Name], [RootC], [RootN], [RootP], [RootSloC], [RootIntC], [RootSloN],
       [VegC], [VegN], [VegP], [VegSloC], [VegIntC], [VegSloN]
FROM (
  SELECT 'AL' AS [Code], 'Alfalfa' AS [Name], 'SB' AS [Like]  -- as soybean
  UNION ALL
  SELECT 'AM' AS [Code], 'Amaranth' AS [Name], 'BN' AS [Like]  -- as dry bean
  UNION ALL
  SELECT 'BC' AS [Code], 'Carinata' AS [Name], 'BN' AS [Like]  -- as dry bean
  UNION ALL
  SELECT 'BG' AS [Code], 'Bambara groundnut' AS [Name], 'SB' AS [Like]  -- as soybean
  UNION ALL
  SELECT 'BH' AS [Code], 'Bahiagrass' AS [Name], 'SG' AS [Like]  -- as sorghum
  UNION ALL
  SELECT 'BM' AS [Code], 'Bermudagrass' AS [Name], 'SG' AS [Like]  -- as sorghum
  UNION ALL
  SELECT 'BR' AS [Code], 'Brachiaria' AS [Name], 'SG' AS [Like]  -- as sorghum
  UNION ALL
  SELECT 'BS' AS [Code], 'Sugar beet' AS [Name], 'PT' AS [Like]  -- as potato
  UNION ALL
  SELECT 'CB' AS [Code], 'Cabbage' AS [Name], 'BN' AS [Like]  -- as dry bean
  UNION ALL
  SELECT 'CH' AS [Code], 'Chickpea' AS [Name], 'SB' AS [Like]  -- as soybean
  UNION ALL
  SELECT 'CI' AS [Code], 'Chia' AS [Name], 'BN' AS [Like]  -- as dry bean
  UNION ALL
  SELECT 'CN' AS [Code], 'Canola' AS [Name], 'BN' AS [Like]  -- as dry bean
  UNION ALL
  SELECT 'CP' AS [Code], 'Cowpea' AS [Name], 'SB' AS [Like]  -- as soybean
  UNION ALL
  SELECT 'CS' AS [Code], 'Cassava' AS [Name], 'PT' AS [Like]  -- as potato
  UNION ALL
  SELECT 'FB' AS [Code], 'Faba bean' AS [Name], 'SB' AS [Like]  -- as soybean
  UNION ALL
  SELECT 'GB' AS [Code], 'Green bean' AS [Name], 'SB' AS [Like]  -- as soybean
  UNION ALL
  SELECT 'GG' AS [Code], 'Guineagrass' AS [Name], 'SG' AS [Like]  -- as sorghum
  UNION ALL
  SELECT 'GY' AS [Code], 'Guar' AS [Name], 'SB' AS [Like]  -- as soybean
  UNION ALL
  SELECT 'LT' AS [Code], 'Lentil' AS [Name], 'SB' AS [Like]  -- as soybean
  UNION ALL
  SELECT 'ML' AS [Code], 'Pearl millet' AS [Name], 'SG' AS [Like]  -- as sorghum
  UNION ALL
  SELECT 'PI' AS [Code], 'Pineapple' AS [Name], 'BN' AS [Like]  -- as dry bean
  UNION ALL
  SELECT 'PP' AS [Code], 'Pigeonpea' AS [Name], 'SB' AS [Like]  -- as soybean
  UNION ALL
  SELECT 'PR' AS [Code], 'Bell pepper' AS [Name], 'BN' AS [Like]  -- as dry bean
  UNION ALL
  SELECT 'QU' AS [Code], 'Quinoa' AS [Name], 'BN' AS [Like]  -- as dry bean
  UNION ALL
  SELECT 'SC' AS [Code], 'Sugarcane' AS [Name], 'SG' AS [Like]  -- as sorghum
  UNION ALL
  SELECT 'SF' AS [Code], 'Safflower' AS [Name], 'BN' AS [Like]  -- as dry bean
  UNION ALL
  SELECT 'SR' AS [Code], 'Strawberry' AS [Name], 'BN' AS [Like]  -- as dry bean
  UNION ALL
  SELECT 'SU' AS [Code], 'Sunflower' AS [Name], 'BN' AS [Like]  -- as dry bean
  UNION ALL
  SELECT 'SW' AS [Code], 'Sweet corn' AS [Name], 'MZ' AS [Like]  -- as maize
  UNION ALL
  SELECT 'TF' AS [Code], 'Teff' AS [Name], 'SG' AS [Like]  -- as sorghum
  UNION ALL
  SELECT 'TM' AS [Code], 'Tomato' AS [Name], 'BN' AS [Like]  -- as dry bean
  UNION ALL
  SELECT 'TN' AS [Code], 'Tanier' AS [Name], 'PT' AS [Like]  -- as potato
  UNION ALL
  SELECT 'TR' AS [Code], 'Taro' AS [Name], 'PT' AS [Like]  -- as potato
  UNION ALL
  SELECT 'VB' AS [Code], 'Velvet bean' AS [Name], 'SB' AS [Like]  -- as soybean
) AS [n]
JOIN (SELECT [Code] AS [Like2], [RootC], [RootN], [RootP], [RootSloC], [RootIntC],
             [RootSloN], [VegC], [VegN], [VegP], [VegSloC], [VegIntC], [VegSloN]
      FROM [Crop_Par]) AS [p] ON [p].[Like2] = [n].[Like];
