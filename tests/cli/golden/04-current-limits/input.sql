-- The fourth run: the same company and period under the limits of the
-- 2022 tax reform (Ley 2277 de 2022), on the database the third run left
-- (RetSemDenS 6, tracing off). The exempt cap becomes 790 UVT a year, one
-- twelfth a month (65.83 UVT; RetTopeExn 0 so that the cap in UVT applies),
-- and the exempt income and deductions together may not exceed 40 % of the
-- net income nor 1,340 UVT a year (111.67 a month). The pension grouping
-- counts inside the limit; the other income stays outside. One UVT = 30000.
UPDATE CPT_PARAM SET VALOR = '0' WHERE CONCEPTO = 'RF01' AND PARAMETRO = 'RetTopeExn';
INSERT INTO CPT_PARAM (CONCEPTO, PARAMETRO, VALOR) VALUES
  ('RF01', 'RetTopeExnUVT', '65.83'),
  ('RF01', 'RetLimGlbPor', '40'),
  ('RF01', 'RetLimGlbUVT', '111.67'),
  ('RF01', 'RetLimGlbObl', 'S'),
  ('RF01', 'RetLimGlbOtr', 'N');
