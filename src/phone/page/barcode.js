'use strict';

// "Ler código de barras": the photo of a product's barcode goes to this machine's Quelmora, which reads it and
// answers the product it belongs to; none or several, it says so. Uses app.js's functions.

async function readBarcode(photo) {
  notice('Lendo o código de barras...');
  try {
    const reply = await ask('/api/ler-codigo', {
      method: 'POST',
      headers: { 'X-Quelmora-Token': formToken, 'Content-Type': photo.type || 'application/octet-stream' },
      body: photo,
    });
    const body = await reply.json();
    if (!reply.ok) return notice(body.erro);
    openProduct(body.codigo);
  } catch (error) {
    failed(error);
  }
}

element('fotoCodigo').addEventListener('change', (event) => {
  const photo = event.target.files[0];
  // The same photo chosen again is a new reading.
  event.target.value = '';
  if (photo) readBarcode(photo);
});
